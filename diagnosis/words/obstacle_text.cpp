/*
 * Maps obstacles to fixed wording, once for a header rescue and once for a salvage, through two
 * switches over the same enumeration. The clauses are string literals, so callers may keep the
 * pointers and must not free them. They begin in lower case and carry no full stop, to fit inside
 * a longer sentence; as_sentence_start makes a capitalised copy for the beginning of one.
 */
#include "obstacle_text.h"

namespace tabkit {

const char* obstacle_clause(Obstacle obstacle)
{
    switch (obstacle) {
    case Obstacle::descriptors_gone: return "the field list is gone";
    case Obstacle::descriptors_lost:
        return "the first fields of the field list are lost; the rest of it and the records survive";
    case Obstacle::list_lost:
        return "the field list is lost, all of it; the records survive and tell how many there were";
    case Obstacle::ends_in_header: return "the file ends inside its header: no records are left to rescue";
    case Obstacle::damaged_records:
        return "records begin with neither a blank nor \"*\": they are damaged themselves, or lie elsewhere";
    case Obstacle::lines_up_nowhere: return "the records line up at no header size the field list allows";
    case Obstacle::lines_up_unsure: return "the records show no one header size for certain";
    case Obstacle::marker_amid_records:
        return "an end-of-file marker stands at a record start, yet sound records follow it";
    // A sound flag is a blank or "*". With the marker in its place, a table that holds deleted
    // records leaves both values possible.
    case Obstacle::marker_flag_undecided:
        return "a deletion flag is an end-of-file marker, and the table holds deleted records: nothing tells "
               "whether that record was one of them";
    case Obstacle::memo_file_missing: return "the memo file is missing, which no header rescue brings back";
    case Obstacle::memo_unreadable: return "the memo file cannot be read, so nothing of it is judged";
    case Obstacle::ambiguous: return "the records fit two layouts alike, and nothing tells which is theirs";
    case Obstacle::values_fail: return "the field list describes other records: their values do not parse";
    case Obstacle::out_of_step:
        return "the records go out of step inside the table, as where bytes are inserted or lost; no header rescue "
               "mends that, and no record is cut";
    case Obstacle::descriptor_damaged: return "a field's description is damaged, and only a sound table gives it back";
    // An enumerator added without a case of its own ends up with this general wording, not with an
    // error.
    default: return "nothing shows what to change";
    }
}

const char* salvage_obstacle_clause(Obstacle obstacle)
{
    switch (obstacle) {
    case Obstacle::backlink: return "the records lie behind a 263-byte backlink, which tabglean does not write";
    case Obstacle::gap: return "the records do not start right behind the header terminator";
    case Obstacle::fpt_memo: return "its memo file is a .FPT, which no version byte of tabglean's names";
    case Obstacle::version: return "its version byte is none that tabglean writes";
    case Obstacle::stale_slots: return "unused entries behind the field list would count in tabglean's record size";
    // With fields of 10 and 5 bytes a record must be 16 long, the extra byte being the deletion
    // flag.
    case Obstacle::record_size: return "the records are not 1 + the field lengths long";
    case Obstacle::salvage_stops_early: return "its field list would stop before the last field";
    // Unlike obstacle_clause, this gives an empty string for an obstacle it does not list, so a
    // caller that builds a sentence around the clause has to expect one.
    default: return "";
    }
}

std::string as_sentence_start(const char* clause)
{
    std::string sentence(clause);
    // The empty test comes first because salvage_obstacle_clause can give an empty clause, which
    // passes through unchanged.
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') {
        // Shifts the letter by its distance from 'a': 't' lies 19 behind it and becomes 'T', 19
        // behind 'A'.
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    }
    return sentence;
}

}  // namespace tabkit
