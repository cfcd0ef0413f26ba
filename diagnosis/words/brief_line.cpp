/*
 * Boils a table's judgement down to one line of text and adds up the results of a run over many
 * tables. The line is built from the table's name, its state and a few words for the warning, the
 * notes or the first damage; system errors pass through a shared wording step that trims the
 * report's message and adds the reason. The tally is separate: tables and unlisted folders are
 * counted into a struct the caller keeps, which also holds the worst exit status, and the closing
 * line is made from it at the end.
 */
#include "brief_line.h"

#include <algorithm>

#include "finding_report.h"
#include "report.h"

namespace tabkit {

namespace {

// The notes in a few words: the page and the JSON report tell them whole.
std::string notes_of(const TableJudgement& judged)
{
    std::string notes;
    const auto count = static_cast<std::int64_t>(judged.verdict.notes.size());
    if (count > 0) {
        notes = counted(count, "note", "notes");
    }
    // The undo file is no note of the verdict, so a table without any notes can still get text
    // here, and then without the leading comma.
    if (judged.undo_beside) {
        notes.append(notes.empty() ? "" : ", ").append("an undo file beside it");
    }
    return notes;
}

// The damage in a few words, as a person who keeps tables names it.
std::string short_reason(const DamageFinding& f)
{
    // Every kind of damage has a case and there is no default, so a compiler that checks switches
    // over enums can point out a new kind left without words. The return behind the switch serves
    // only a value outside the enum.
    switch (f.kind) {
    case Damage::unknown_version:
    case Damage::version_other_layout:
    case Damage::record_size_zero:
    case Damage::header_size_off:
    case Damage::record_size_off: return "first 32 bytes damaged";
    case Damage::no_terminator:
    case Damage::ii_slot_unlike:
    case Damage::terminator_lost:
    case Damage::slot_damaged:
    case Damage::field_name:
    case Damage::type_not_in_version:
    case Damage::type_length:
    case Damage::field_decimals:
    case Damage::field_flags:
    case Damage::field_offset:
    case Damage::field_lengths_off: return "field list damaged";
    case Damage::descriptors_lost: return "fields lost from the field list";
    case Damage::ends_in_header: return "cut off inside the header";
    case Damage::lines_up_nowhere:
    case Damage::lines_up_unsure:
    case Damage::ambiguous:
    case Damage::values_fail: return "records out of place";
    case Damage::out_of_step:
    case Damage::values_out_of_step: return "bytes inserted or lost";
    case Damage::count_off:
        return "record count wrong";
    case Damage::partial_record:
    case Damage::leftover_ends_in_marker:
    case Damage::finer_period: return "a partial record at the end";
    case Damage::odd_flags: return counted(f.a, "damaged record", "damaged records");
    case Damage::marker_amid_records:
    case Damage::marker_flag: return "an end-of-file mark amid the records";
    case Damage::memo_version:
    case Damage::memo_bit_unused: return "a memo file called for, none used";
    case Damage::memo_file_missing: return "memo file missing";
    case Damage::language_driver: return "code page mark unknown";
    case Damage::memo_kind: return "memo file of another kind";
    case Damage::memo_unreadable: return "memo file unreadable";
    case Damage::memo_header_cut:
    case Damage::memo_block_size:
    case Damage::memo_next_free:
    case Damage::memo_next_free_past_end:
    case Damage::memo_pointer:
    case Damage::memo_pointers_more: return "memo file damaged";
    case Damage::index_missing: return "index file missing";
    case Damage::shapes_lost: return "records cut off";
    }
    return "damaged";
}

}  // namespace

std::string problem_words(const FileProblem& problem)
{
    std::string words(problem.message);
    // The blank before the arrow goes with it, so the text then ends in a word and the tail check
    // below can match.
    if (const auto arrow = words.rfind(" -> "); arrow != std::string::npos) {
        words.erase(arrow);
    }
    // "Unable to read header from" reads as a clause without its last word.
    for (const char* word : {" from", " in", " on", " into", " to"}) {
        const std::string tail(word);
        // The blank in each tail makes it match a whole word: " to" does not match the end of
        // "into". The size check keeps a message from being emptied, and the break drops one word
        // at most.
        if (words.size() > tail.size() && words.ends_with(tail)) {
            words.erase(words.size() - tail.size());
            break;
        }
    }
    const std::string reason = reason_text(problem.error);
    if (!reason.empty()) {
        words.append(": ").append(reason);
    }
    return words;
}

std::string brief_reason(const FileProblem& problem)
{
    const std::string reason = reason_text(problem.error);
    return reason.empty() ? problem_words(problem) : reason;
}

std::string brief_problem_line(const FileProblem& problem)
{
    std::string line = problem.name;
    return line.append(": unreadable: ").append(problem_words(problem));
}

std::string brief_state(const TableJudgement& judged)
{
    std::string line = judged.name;
    // The page the text is told in, where nothing names one.
    const std::string told = judged.facts_read && told_page_shown(judged.facts)
                                 ? "; text: " + told_text(judged.facts.told_page)
                                 : std::string();
    // The told page is added for sound and unsound tables only; the other states leave it out.
    switch (judged.state) {
    case TableState::sound: {
        line.append(": sound");
        std::string warnings;
        if (!judged.verdict.code_page_warnings.empty()) {
            warnings = "code page mark wrong";
            line.append(", with a warning: ").append(warnings);
        }
        const std::string notes = notes_of(judged);
        // A warning changes the joint: with one it reads "sound, with a warning: code page mark
        // wrong; notes: ...", without one "sound, with notes: ...".
        if (!notes.empty()) {
            line.append(warnings.empty() ? ", with notes: " : "; notes: ").append(notes);
        }
        line.append(told);
        break;
    }
    case TableState::not_sound:
        // Only the first damage is told, so the order of the findings decides the words. This
        // state needs at least one damage, since front() on an empty vector is undefined.
        line.append(": not sound: ").append(short_reason(judged.verdict.damages.front())).append(told);
        break;
    case TableState::unreadable: line.append(": unreadable: ").append(problem_words(judged.problem)); break;
    case TableState::not_a_table:
        line.append(": not a dBASE table");
        if (!judged.not_a_table.empty()) {
            line.append(": ").append(judged.not_a_table);
        }
        break;
    case TableState::dbase7: line.append(": dBASE 7, not rescued here"); break;
    }
    return line;
}

// The conditional picks the counter itself, not a copy, so the += lands in the tally. Unreadable
// files, files that are no table and dBASE 7 tables all go to other.
void count_table(RunTally& tally, TableState state, int status)
{
    (state == TableState::sound ? tally.sound : state == TableState::not_sound ? tally.not_sound : tally.other) += 1;
    tally.worst = std::max(tally.worst, status);
}

void count_folder(RunTally& tally)
{
    ++tally.folders;
    tally.worst = std::max(tally.worst, 2);
}

std::string closing_line(const RunTally& tally)
{
    // One sound table and one unlisted folder give "1 table: 1 sound, 0 not sound, 0 unreadable or
    // not tables; 1 folder not listed".
    const std::int64_t tables = tally.sound + tally.not_sound + tally.other;
    std::string line = std::to_string(tables);
    line.append(tables == 1 ? " table: " : " tables: ");
    line.append(std::to_string(tally.sound)).append(" sound, ");
    line.append(std::to_string(tally.not_sound)).append(" not sound, ");
    line.append(std::to_string(tally.other)).append(" unreadable or not tables");
    if (tally.folders > 0) {
        // A folder is no table: counted apart, as its own line says it was not listed.
        line.append("; ").append(std::to_string(tally.folders)).append(tally.folders == 1 ? " folder" : " folders");
        line.append(" not listed");
    }
    return line;
}

}  // namespace tabkit
