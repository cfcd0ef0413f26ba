/*
 * Turns placement facts and a verdict into the text a user reads, and judges nothing itself.
 * print_records_part tells from the placement where the records were found, what is left over and
 * how the flags count up; print_findings goes through a verdict, sending each damage to warn and
 * each note to stdout. Both lean on counted for singular and plural. No state is kept between
 * calls, and what a finding's two numbers, a and b, mean depends on its kind.
 */
#include "finding_report.h"

#include <cinttypes>
#include <cstdio>

#include "table_kinds.h"
#include "report.h"

namespace tabkit {

namespace {

// Asked only for a placement that was found. Both sizes must equal the intro's to be "as stated";
// with only the header size equal, the switch still words the start. The default subtracts
// unsigned values, so it needs a header size of at least facts.list.end: an end of 97 and a header
// size of 98 give "1 byte behind the header terminator".
std::string placement_origin(const TableFacts& facts)
{
    const RecordWalk& walk = facts.placement.walk;
    if (walk.header_size == facts.intro.header_size && walk.record_size == facts.intro.record_size) {
        return "as stated";
    }
    switch (facts.placement.start) {
    case RecordStart::backlink: return "behind a 263-byte backlink";
    case RecordStart::terminator: return "where the descriptors end";
    default: return counted(walk.header_size - facts.list.end, "byte", "bytes") + " behind the header terminator";
    }
}

void print_warning(const DamageFinding& f)
{
    switch (f.kind) {
    case Damage::unknown_version:
        // The cast matches %X, which takes an unsigned int, while f.a is 64 bits wide.
        warn("WARNING - Version byte 0x%02X is none that a dBASE table carries", static_cast<unsigned>(f.a));
        break;
    case Damage::no_terminator: warn("WARNING - No header terminator behind the field descriptors"); break;
    case Damage::ii_slot_unlike: warn("WARNING - A slot before the first blank one describes no field"); break;
    case Damage::ends_in_header:
        warn("WARNING - The file ends inside its header of %" PRId64 " bytes", f.a);
        break;
    case Damage::record_size_zero: warn("WARNING - Record size is 0: the records cannot be counted"); break;
    case Damage::header_size_off:
        warn("WARNING - Stated header size %" PRId64 " differs from where the records start, %" PRId64, f.a, f.b);
        break;
    case Damage::record_size_off:
        warn("WARNING - Stated record size %" PRId64 " differs from 1 + the field lengths, %" PRId64, f.a, f.b);
        break;
    case Damage::lines_up_nowhere:
        warn("WARNING - The records line up at no header size the field descriptors allow");
        break;
    case Damage::lines_up_unsure:
        warn("WARNING - The records line up at more than one header size, or nothing shows which");
        break;
    case Damage::count_off:
        warn("WARNING - Stated record count %" PRId64 " differs from the records present, %" PRId64, f.a, f.b);
        break;
    case Damage::partial_record:
        warn("WARNING - A partial record of %s at the end", counted(f.a, "byte", "bytes").c_str());
        break;
    case Damage::odd_flags:
        // The whole phrase goes through counted so that the verb agrees too: "1 record begins", "3
        // records begin". The temporary string lives until warn returns, so its c_str() stays
        // valid.
        warn("WARNING - %s with neither a blank nor \"*\", the first is record %" PRId64,
             counted(f.a, "record begins", "records begin").c_str(), f.b);
        break;
    case Damage::memo_version:
        warn("WARNING - Memo fields, but version byte 0x%02X declares no memo file", static_cast<unsigned>(f.a));
        break;
    case Damage::memo_file_missing: warn("WARNING - No memo file (.DBT or .FPT) beside the table"); break;
    }
}

void print_note(const NoteFinding& f)
{
    switch (f.kind) {
    case Note::no_marker:
        std::fputs("\t           note: no end-of-file marker behind the last record\n", stdout);
        break;
    case Note::bytes_behind_marker:
        std::printf("\t           note: %s behind the end-of-file marker\n", counted(f.a, "byte", "bytes").c_str());
        break;
    case Note::gap_behind_terminator:
        std::printf("\t           note: %s between the header terminator and the records\n",
                    counted(f.a, "byte", "bytes").c_str());
        break;
    case Note::record_size_own:
        std::printf("\t           note: the records are %" PRId64 " bytes long, 1 + the field lengths is %" PRId64 "\n",
                    f.a, f.b);
        break;
    }
}

}  // namespace

std::string counted(std::int64_t n, const char* one, const char* many)
{
    // Only exactly 1 takes the singular: 0 gives "0 bytes".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The stored year counts from 1900, so 124 prints as 2024. Nothing is checked here: a date of
// zeros comes out as "1900-00-00".
std::string date_text(TableDate date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", 1900U + date.year, static_cast<unsigned>(date.month),
                  static_cast<unsigned>(date.day));
    return text;
}

void print_records_part(const TableFacts& facts)
{
    std::fputs("\n\tWalking records ....\n", stdout);
    const RecordPlacement& placement = facts.placement;
    const RecordWalk& walk = placement.walk;
    // Tested before found: without a walk, the sizes and counts in walk tell nothing and must not
    // be printed.
    if (!placement.walked) {
        std::fputs("\t     records at: none the sizes allow\n", stdout);
        return;
    }
    if (!placement.found) {
        std::printf("\t     records at: header size %" PRIu32 ", record size %" PRIu32 ", as stated, but do not line up\n",
                    walk.header_size, walk.record_size);
        // Records in use are what the other two counts leave: 100 records with 3 deleted and 2 odd
        // give 95.
        std::printf("\t   record flags: %" PRId64 " in use, %" PRId64 " deleted, %" PRId64 " neither\n",
                    walk.records - walk.deleted - walk.odd, walk.deleted, walk.odd);
        return;
    }
    std::printf("\t     records at: header size %" PRIu32 ", record size %" PRIu32 ", %s\n", walk.header_size,
                walk.record_size, placement_origin(facts).c_str());
    std::printf("\t        records: %" PRId64 "\n", walk.records);
    switch (walk.tail) {
    case RecordTail::nothing: std::fputs("\t      left over: nothing\n", stdout); break;
    case RecordTail::partial:
        std::printf("\t      left over: %s, a partial record\n", counted(walk.partial_size, "byte", "bytes").c_str());
        break;
    case RecordTail::marker:
        if (walk.behind_marker == 0) {
            std::fputs("\t      left over: an end-of-file marker\n", stdout);
        } else {
            std::printf("\t      left over: an end-of-file marker and %s behind it\n",
                        counted(walk.behind_marker, "byte", "bytes").c_str());
        }
        break;
    }
    // The 0 is fixed text and odd is not subtracted, so this line counts on a found placement
    // having no odd flags.
    std::printf("\t   record flags: %" PRId64 " in use, %" PRId64 " deleted, 0 neither\n",
                walk.records - walk.deleted, walk.deleted);
}

void print_findings(const Verdict& verdict)
{
    for (const DamageFinding& damage : verdict.damages) {
        print_warning(damage);
    }
    // The blank line sets the notes apart, and is left out where there are none.
    if (!verdict.notes.empty()) {
        std::fputs("\n", stdout);
    }
    for (const NoteFinding& note : verdict.notes) {
        print_note(note);
    }
}

}  // namespace tabkit
