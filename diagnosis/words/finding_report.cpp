/*
 * Turns a verdict and the facts behind it into the text that people read on standard output.
 * print_records_part describes where the records lie, how many there are and what follows them;
 * print_findings writes the warnings first and the notes after them. warning_line is the hub for
 * damages: it sorts a finding by kind to one of several helpers, each of which reads the numbers a
 * to d in that kind's own sense. warning_text gives the same sentence without its mark, and the
 * date functions stand apart from the findings. Names and values taken from the table go through
 * visible before they are printed.
 */
#include "finding_report.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "companion_report.h"
#include "fitted_lines.h"
#include "formatted_text.h"
#include "report.h"
#include "table_kinds.h"
#include "visible_text.h"

namespace tabkit {

namespace {

// The stated sizes are compared first, since a layout that agrees with the header needs no further
// explanation, whatever lies before its records. Both sizes must agree; a header size that is
// right beside a wrong record size still gets its origin told.
std::string placement_origin(const TableFacts& facts, const RecordWalk& walk, RecordStart start)
{
    if (walk.header_size == facts.intro.header_size && walk.record_size == facts.intro.record_size) {
        return "as stated";
    }
    switch (start) {
    case RecordStart::backlink: return "behind a 263-byte backlink";
    case RecordStart::terminator: return "behind the field list";
    // Covers a gap and an unknown start. With the field list ending at byte 128 and records at
    // 130, it says "2 bytes behind the field list".
    default: return counted(walk.header_size - facts.list.end, "byte", "bytes") + " behind the field list";
    }
}

// "Field 3 BORN", the name shown visibly.
std::string field_words(const DamageFinding& f)
{
    std::string words = "Field " + std::to_string(f.a);
    if (!f.field.empty()) {
        words.append(" ").append(visible(f.field));
    }
    return words;
}

// The type travels as a 64-bit number like the finding's other values; it is narrowed to its one
// byte and shown through visible, because a damaged type byte may be unprintable. 67 gives "C".
std::string type_text(std::int64_t type)
{
    return visible(std::string(1, static_cast<char>(type)));
}

// The warning line as printed, "WARNING - " first.
std::string descriptor_warning(const DamageFinding& f)
{
    std::string line;
    switch (f.kind) {
    case Damage::terminator_lost:
        line = formatted("WARNING - No header terminator at offset %" PRId64
                         ", where the header ends: 0x%02X stands there",
                         f.a, static_cast<unsigned>(f.b));
        break;
    case Damage::slot_damaged:
        // One kind of damage with two causes. If the type byte f.b is a real type, the slot was
        // judged by its name, so the name's first byte f.c is shown and the name itself left out.
        // Otherwise the type byte is to blame, and the name helps to find the field.
        if (is_known_field_type(static_cast<char>(f.b))) {
            line = formatted("WARNING - Field %" PRId64 ": its name begins with 0x%02X, yet more fields follow it", f.a,
                             static_cast<unsigned>(f.c));
        } else {
            line = formatted("WARNING - %s: type byte 0x%02X is no field type, yet more fields follow it",
                             field_words(f).c_str(), static_cast<unsigned>(f.b));
        }
        break;
    case Damage::field_name:
        line = formatted("WARNING - %s: its name holds a byte that no field name has", field_words(f).c_str());
        break;
    case Damage::field_decimals:
        // The numbers are not printed in their order: f.b is the type, f.d the length and f.c the
        // decimals.
        line = formatted("WARNING - %s: type %s of %s with %" PRId64 " decimals", field_words(f).c_str(),
                         type_text(f.b).c_str(), counted(f.d, "byte", "bytes").c_str(), f.c);
        break;
    case Damage::field_flags:
        line = formatted("WARNING - %s: flags byte 0x%02X, which this kind of table has no use for",
                         field_words(f).c_str(), static_cast<unsigned>(f.b));
        break;
    case Damage::field_offset:
        // f.b is the offset that the field list states, f.c the one where the field lies.
        line = formatted("WARNING - %s: the field list puts it at byte %" PRId64 " of the record, it lies at %" PRId64,
                         field_words(f).c_str(), f.b, f.c);
        break;
    case Damage::type_not_in_version:
        line = formatted("WARNING - %s: type %s, which a %s table does not have", field_words(f).c_str(),
                         type_text(f.b).c_str(), version_kind_name(static_cast<std::uint8_t>(f.c)));
        break;
    case Damage::type_length:
        // f.d of 0 marks a type with two valid lengths, worded as "10 or 4"; another value is the
        // one valid length. The temporary string behind c_str() lives until the whole statement
        // ends, so the pointer is still good while formatted runs.
        line = formatted("WARNING - %s: type %s of %s, where that type is %s", field_words(f).c_str(),
                         type_text(f.b).c_str(), counted(f.c, "byte", "bytes").c_str(),
                         f.d == 0 ? "10 or 4" : std::to_string(f.d).c_str());
        break;
    default: break;
    }
    return line;
}

// The warnings whose text is a fixed format of the finding's numbers alone,
// each a 64-bit value: the format takes f.a, f.b, f.c and f.d in that order,
// as many as it names.
struct WarningText {
    Damage kind;
    // May hold no conversion but PRId64: the arguments are passed as 64-bit values, and a %s or %u
    // here would read them as something else.
    const char* format;
};

// A kind listed here must also be among the cases that warning_line sends to numbers_warning, and
// the other way round; a case without its row would print an empty line. The row for two fitting
// layouts uses all four numbers, as two pairs of header size and record size.
constexpr WarningText WARNING_TEXTS[] = {
    {Damage::no_terminator, "WARNING - The field list has no end (no header terminator behind it)"},
    {Damage::ii_slot_unlike, "WARNING - An entry of the field list before its first blank one describes no field"},
    {Damage::ends_in_header, "WARNING - The file ends inside its header of %" PRId64 " bytes"},
    {Damage::record_size_zero, "WARNING - Record size is 0: the records cannot be counted"},
    {Damage::header_size_off,
     "WARNING - Stated header size %" PRId64 " differs from where the records start, %" PRId64},
    {Damage::record_size_off, "WARNING - Stated record size %" PRId64 " differs from 1 + the field lengths, %" PRId64},
    {Damage::field_lengths_off,
     "WARNING - The records are %" PRId64 " bytes long, 1 + the field lengths is %" PRId64 ": a field length is off"},
    {Damage::lines_up_nowhere, "WARNING - The records line up at no header size the field list allows"},
    {Damage::lines_up_unsure, "WARNING - The records line up at more than one header size, or nothing shows which"},
    {Damage::ambiguous, "WARNING - The records fit two layouts alike: header size %" PRId64 ", record size %" PRId64
                        ", and header size %" PRId64 ", record size %" PRId64},
    {Damage::values_out_of_step, "WARNING - The values go out of step in record %" PRId64
                                 " and come back in step further on, as where bytes are inserted, lost or overwritten"},
    {Damage::count_off, "WARNING - Stated record count %" PRId64 " differs from the records present, %" PRId64},
    {Damage::marker_amid_records,
     "WARNING - An end-of-file marker stands at the start of record %" PRId64 ", with records behind it"},
};

// "0x03": a byte as the version and language driver warnings show it.
unsigned byte_value(std::int64_t value)
{
    // %X takes an unsigned int, and a 64-bit argument in its place would be undefined behaviour in
    // a variadic call, so the value is narrowed first.
    return static_cast<unsigned>(value);
}

std::string version_warning(const DamageFinding& f)
{
    if (f.kind == Damage::unknown_version) {
        return formatted("WARNING - Version byte 0x%02X is none that a dBASE table carries", byte_value(f.a));
    }
    // 0x02 is the version byte of dBASE II, and the field list is then of the other layout. The
    // two conditions are mirror images: 0x02 reads "names dBASE II, yet the field list is a dBASE
    // III/IV one", and other bytes read the reverse.
    return formatted("WARNING - Version byte 0x%02X names %s, yet the field list is a %s one", byte_value(f.a),
                     f.a == 0x02 ? "dBASE II" : "dBASE III/IV", f.a == 0x02 ? "dBASE III/IV" : "dBASE II");
}

// The warnings of the bytes behind the records and of the records' flags.
std::string records_warning(const DamageFinding& f)
{
    switch (f.kind) {
    case Damage::values_fail:
        return formatted("WARNING - The values do not read as the field types say: %" PRId64 "%% of %s sampled parse",
                         f.a, grouped(f.b).c_str());
    case Damage::out_of_step:
        // f.b is the number of the record where the step is lost, and 0 or less means that the
        // place is not known. Then the surplus f.a is all there is to tell, and the wording says
        // "likely".
        if (f.b > 0) {
            return formatted("WARNING - The records go out of step by %s from record %" PRId64
                             " on, as where bytes are inserted or lost: no partial record ends the file",
                             counted(f.a, "byte", "bytes").c_str(), f.b);
        }
        return formatted("WARNING - %s too many behind the last whole record: likely inserted among the records, "
                         "not a partial record",
                         counted(f.a, "byte", "bytes").c_str());
    case Damage::partial_record:
        return formatted("WARNING - A partial record of %s at the end", counted(f.a, "byte", "bytes").c_str());
    case Damage::finer_period:
        // f.a is the smaller record size and f.b the leftover: 150 bytes behind the last whole
        // record are three records when the records also line up every 50 bytes.
        return formatted("WARNING - The records line up every %" PRId64
                         " bytes too, and the %s behind the last whole record "
                         "are whole records of that size: no partial record, for certain",
                         f.a, counted(f.b, "byte", "bytes").c_str());
    case Damage::leftover_ends_in_marker:
        return formatted("WARNING - %s behind the last whole record end in an end-of-file marker: no partial record, "
                         "but records that end elsewhere",
                         counted(f.a, "byte", "bytes").c_str());
    case Damage::odd_flags:
        // f.a counts such records and f.b is the number of the first, so the user has one place to
        // look at.
        return formatted("WARNING - %s with neither a blank nor \"*\", the first is record %" PRId64,
                         counted(f.a, "record begins", "records begin").c_str(), f.b);
    case Damage::marker_flag:
        // f.b counts the whole records behind the marker. With 0 the marked record is the last,
        // and readers that stop there lose just that one. With 3 they lose it and three more, so
        // the text speaks of several.
        return f.b == 0 ? formatted("WARNING - Record %" PRId64 " begins with an end-of-file marker, not a deletion "
                                    "flag, yet the stated count and the file's size count it: readers that stop at "
                                    "the marker lose it",
                                    f.a)
                        : formatted("WARNING - Record %" PRId64 " begins with an end-of-file marker, not a deletion "
                                    "flag, and the stated count and the file's size go on with %s behind it: readers "
                                    "that stop at the marker lose them",
                                    f.a, counted(f.b, "whole record", "whole records").c_str());
    default: return "";
    }
}

// The warnings of the version byte's memo bit and of lost descriptors.
std::string header_warning(const DamageFinding& f)
{
    switch (f.kind) {
    case Damage::memo_version:
        return formatted("WARNING - Memo fields, but version byte 0x%02X declares no memo file", byte_value(f.a));
    case Damage::memo_bit_unused:
        return formatted("WARNING - Version byte 0x%02X declares a memo file, yet no field is a memo field and no "
                         "memo file is beside the table",
                         byte_value(f.a));
    case Damage::descriptors_lost:
        // f.c counts the fields that survive. At 0 there is no surviving field to measure from, so
        // the covered bytes in f.b are left out and the record size f.d is named as the evidence.
        if (f.c == 0) {
            return formatted("WARNING - Fields 1 to %" PRId64 " are lost from the field list, all of them: the records of %" PRId64
                             " bytes tell the header that held them",
                             f.a, f.d);
        }
        // With f.a 3, f.b 40, f.c 5 and f.d 100, fields 1 to 3 covered bytes 1 to 40 of each
        // 100-byte record, and 5 fields survive behind them.
        return formatted("WARNING - Fields 1 to %" PRId64 " are lost from the field list: they covered bytes 1 to %" PRId64
                         " of each record of %" PRId64 " bytes; the %s behind them survive",
                         f.a, f.b, f.d, counted(f.c, "field", "fields").c_str());
    case Damage::language_driver:
        return formatted("WARNING - Language driver byte 0x%02X is no code page mark that readers know",
                         byte_value(f.a));
    default: return "";
    }
}

std::string numbers_warning(const DamageFinding& f)
{
    // A plain search is enough for so short a table. A kind without a row falls out of the loop
    // and gives an empty text.
    for (const WarningText& row : WARNING_TEXTS) {
        if (row.kind == f.kind) {
            // Each row's format takes 64-bit numbers only; one it names fewer of leaves the rest unread.
            return formatted(row.format, f.a, f.b, f.c, f.d);
        }
    }
    return "";
}

// Every kind has its case, so that a new one is given its text.
std::string warning_line(const DamageFinding& f)
{
    // Just sorts; the words are in the helpers, several of which have a default that returns
    // nothing. Moving a kind to another group therefore means moving its case in the helper too,
    // or its warning comes out empty without a complaint from the compiler.
    switch (f.kind) {
    case Damage::no_terminator:
    case Damage::ii_slot_unlike:
    case Damage::ends_in_header:
    case Damage::record_size_zero:
    case Damage::header_size_off:
    case Damage::record_size_off:
    case Damage::field_lengths_off:
    case Damage::lines_up_nowhere:
    case Damage::lines_up_unsure:
    case Damage::ambiguous:
    case Damage::values_out_of_step:
    case Damage::count_off:
    case Damage::marker_amid_records: return numbers_warning(f);
    case Damage::unknown_version:
    case Damage::version_other_layout: return version_warning(f);
    case Damage::terminator_lost:
    case Damage::slot_damaged:
    case Damage::field_name:
    case Damage::field_decimals:
    case Damage::field_flags:
    case Damage::field_offset:
    case Damage::type_not_in_version:
    case Damage::type_length: return descriptor_warning(f);
    case Damage::values_fail:
    case Damage::out_of_step:
    case Damage::partial_record:
    case Damage::finer_period:
    case Damage::leftover_ends_in_marker:
    case Damage::odd_flags:
    case Damage::marker_flag: return records_warning(f);
    case Damage::memo_file_missing:
    case Damage::memo_kind:
    case Damage::memo_unreadable:
    case Damage::memo_header_cut:
    case Damage::memo_block_size:
    case Damage::memo_next_free:
    case Damage::memo_next_free_past_end:
    case Damage::memo_pointer:
    case Damage::memo_pointers_more:
    case Damage::index_missing:
    case Damage::shapes_lost: return companion_warning_line(f);
    case Damage::memo_version:
    case Damage::memo_bit_unused:
    case Damage::descriptors_lost:
    case Damage::language_driver: return header_warning(f);
    }
    return "";
}

// How the values read at the layout taken and at the others whose flags line
// up, where that weighed in or where they fail.
void print_values_line(const RecordPlacement& placement)
{
    // Holds pointers into placement.tried, which stays untouched during this call, so they remain
    // valid.
    std::vector<const LayoutTried*> others;
    for (const LayoutTried& tried : placement.tried) {
        const bool taken = tried.walk.header_size == placement.walk.header_size &&
                           tried.walk.record_size == placement.walk.record_size;
        // A rival counts if its flags line up and it had values to sample; the layout taken is
        // recognised by both sizes together and left out, since it leads the line anyway.
        if (!taken && lines_up(tried.walk) && tried.values.checked > 0) {
            others.push_back(&tried);
        }
    }
    const ValueScore& values = placement.values;
    // Stays silent when there is nothing to tell: no values were sampled, or all of them parse and
    // no rival competed. With a rival, even 100% is printed, because the comparison explains the
    // choice.
    if (values.checked == 0 || (others.empty() && values.parsed == values.checked)) {
        return;
    }
    // Both start true and turn false at the first rival that differs, so in the end each tells
    // whether that size is common to all layouts in the line.
    bool same_record_size = true;
    bool same_header_size = true;
    for (const LayoutTried* other : others) {
        same_record_size = same_record_size && other->walk.record_size == placement.walk.record_size;
        same_header_size = same_header_size && other->walk.header_size == placement.walk.header_size;
    }
    // Names just what sets the layouts apart. If the record size is common, the header size is
    // enough; if the header size is common, the record size is; if neither is, both are named.
    const auto where = [&](const RecordWalk& walk) {
        if (same_record_size) {
            return "header size " + std::to_string(walk.header_size);
        }
        if (same_header_size) {
            return "record size " + std::to_string(walk.record_size);
        }
        return "header size " + std::to_string(walk.header_size) + " and record size " +
               std::to_string(walk.record_size);
    };
    // Layouts with header sizes 129 and 130 and one record size give a line like "98% of 200
    // sampled parse at header size 129, 40% at header size 130".
    std::string line = std::to_string(parse_percent(values)) + "% of " + grouped(values.checked) + " sampled parse";
    if (!others.empty()) {
        line += " at " + where(placement.walk);
    }
    for (const LayoutTried* other : others) {
        line += ", " + std::to_string(parse_percent(other->values)) + "% at " + where(other->walk);
    }
    std::fputs(labelled_line("values", line).c_str(), stdout);
}

// Must match the start of the warning formats above to the byte: warning_text cuts this many
// characters off. Those formats spell it out themselves, and print_findings adds it to code page
// warnings, which come without it.
constexpr std::string_view WARNING_MARK = "WARNING - ";

// "2 values do not read as their fields' types say, in records that lie where
// the header says: record 3 QTY "0   .", record 9 BORN "20231341"".
std::string odd_values_text(const NoteFinding& f)
{
    // f.a is the full number of such values, while f.values holds those to be shown and may be
    // shorter.
    std::string text = f.a == 1 ? "1 value does not read as its field's type says"
                                : grouped(f.a) + " values do not read as their fields' types say";
    text.append(", in records that lie where the header says (data damage, not the header's):");
    for (std::size_t k = 0; k < f.values.size(); ++k) {
        const OddValue& value = f.values[k];
        // Records are counted from 0 in the finding and from 1 in the text: value.record 2 prints
        // as record 3.
        text.append(k == 0 ? " " : ", ").append("record ").append(grouped(value.record + 1)).append(" ");
        text.append(visible(value.field)).append(" \"");
        text.append(visible(std::string(value.bytes.begin(), value.bytes.end()))).append("\"");
    }
    // The dots say that more values were counted than are listed, as with f.a 12 and 3 examples.
    if (f.a > static_cast<std::int64_t>(f.values.size())) {
        text.append(", ...");
    }
    return text;
}

}  // namespace

std::string warning_text(const DamageFinding& f)
{
    const std::string line = warning_line(f);
    // A line that lacks the mark, such as the empty one of an unknown kind, comes back whole
    // instead of losing its first characters.
    return line.substr(line.starts_with(WARNING_MARK) ? WARNING_MARK.size() : 0);
}

std::string note_text(const NoteFinding& f)
{
    switch (f.kind) {
    case Note::no_marker: return "no end-of-file marker behind the last record";
    case Note::bytes_behind_marker: return counted(f.a, "byte", "bytes") + " behind the end-of-file marker";
    case Note::gap_behind_terminator:
        return counted(f.a, "byte", "bytes") + " between the header terminator and the records";
    case Note::shapes_more: return companion_note_text(f);
    case Note::field_type:
        // Takes the same numbers as the type_not_in_version warning: f.a the field, f.b the type,
        // f.c the version byte. The closing words make it a habit of some writers instead of
        // damage.
        return "field " + std::to_string(f.a) + " " + visible(f.field) + ": type " + type_text(f.b) + ", which a " +
               version_kind_name(static_cast<std::uint8_t>(f.c)) + " table does not have, as some writers store it";
    case Note::field_type_length:
        // As in the type_length warning, f.c is the length found and f.d the valid one, with 0 for
        // the type that has two.
        return "field " + std::to_string(f.a) + " " + visible(f.field) + ": type " + type_text(f.b) + " of " +
               counted(f.c, "byte", "bytes") + ", where that type is " + (f.d == 0 ? "10 or 4" : std::to_string(f.d)) +
               ", as some writers store it";
    case Note::odd_values: return odd_values_text(f);
    }
    return "";
}

// Year bytes 24 and 124 both give 2024; at the border, 79 gives 2079 and 80 gives 1980.
unsigned calendar_year(TableDate date)
{
    // Writers store years since 1900 or the last two digits: a small byte is
    // this century, as the readers take it.
    return date.year < 80 ? 2000U + date.year : 1900U + date.year;
}

bool is_calendar_date(TableDate date)
{
    // February has 29 days here; the leap year is looked at afterwards, so that the first test can
    // do without the year.
    static constexpr unsigned DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it serves as an index: the tests stop at the first that holds,
    // so DAYS is not read out of bounds for month 0 or 13.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > DAYS[date.month - 1]) {
        return false;
    }
    const unsigned year = calendar_year(date);
    // The century rule can matter: year byte 200 means 2100, which is no leap year, so 29 February
    // of it is refused, while byte 100 means 2000 and passes.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return date.month != 2 || date.day <= 28 || leap;
}

std::string date_text(TableDate date)
{
    char text[40];
    if (!is_calendar_date(date)) {
        // Shows the three numbers as they are stored, without the century added, so that the user
        // sees what the header holds. snprintf is given the array's size and cuts a longer text
        // instead of writing past it.
        std::snprintf(text, sizeof text, "not a date (%u %u %u)", static_cast<unsigned>(date.year),
                      static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
        return text;
    }
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", calendar_year(date), static_cast<unsigned>(date.month),
                  static_cast<unsigned>(date.day));
    return text;
}

namespace {

// The records part where no placement was found: where the surviving
// fields put them, or where the stated sizes do and why they fail.
void print_no_placement(const TableFacts& facts)
{
    const RecordPlacement& placement = facts.placement;
    const RecordWalk& walk = placement.walk;
    // Without a walk there are no counts to print, so both ways out of this branch return before
    // the flags and values below.
    if (!placement.walked) {
        const LostStart& lost = facts.lost_start;
        // Sizes worked out from the fields that survive, in place of the stated ones; the text "by
        // the fields above" refers to the field list.
        if (lost.found) {
            std::fputs(labelled_line("records at", formatted("header size %" PRIu32 ", record size %" PRIu32
                                                             ", by the fields above",
                                                             lost.header_size, lost.record_size))
                           .c_str(),
                       stdout);
            return;
        }
        std::fputs(labelled_line("records at", "none the sizes allow").c_str(), stdout);
        return;
    }
    std::fputs(labelled_line("records at", formatted("header size %" PRIu32 ", record size %" PRIu32
                                                     ", as stated, but do not line up",
                                                     walk.header_size, walk.record_size))
                   .c_str(),
               stdout);
    // Records in use are what remains: 100 records with 5 deleted and 20 odd flags leave 75.
    std::fputs(
        labelled_line("deletion flags", formatted("%" PRId64 " in use, %" PRId64 " deleted, %" PRId64 " neither blank nor *",
                                                walk.records - walk.deleted - walk.odd, walk.deleted, walk.odd))
            .c_str(),
        stdout);
    // The order of the tests matters: front() may be called once the list is known to hold
    // something. The percentage is printed when the first layout tried has flags that line up and
    // at least one sampled value.
    if (!placement.tried.empty() && lines_up(placement.tried.front().walk) &&
        placement.tried.front().values.checked > 0) {
        const ValueScore& values = placement.tried.front().values;
        std::fputs(labelled_line("values", formatted("%d%% of %s sampled parse", parse_percent(values),
                    grouped(values.checked).c_str())).c_str(), stdout);
    }
}

// What the bytes past the last whole record are.
std::string left_over_text(const RecordPlacement& placement)
{
    const RecordWalk& walk = placement.walk;
    switch (walk.tail) {
    case RecordTail::nothing: return "nothing";
    case RecordTail::partial:
        // The most exact knowledge is asked first: the record where the step is lost, counted from
        // 0 and negative when not known. After it comes a surplus without a known place, and a
        // plain partial record is what is left when neither applies.
        if (placement.out_of_step_record >= 0) {
            return formatted("%s, the records out of step from record %" PRId64 " on",
                             counted(walk.partial_size, "byte", "bytes").c_str(), placement.out_of_step_record + 1);
        }
        if (placement.out_of_step_bytes != 0) {
            return formatted("%s, likely inserted among the records", counted(walk.partial_size, "byte", "bytes").c_str());
        }
        return formatted("%s, a partial record", counted(walk.partial_size, "byte", "bytes").c_str());
    case RecordTail::marker:
        // Nothing behind the marker is the normal end of a table and gets the short text;
        // otherwise the bytes after it are counted.
        if (walk.behind_marker == 0) {
            return "an end-of-file marker";
        }
        return formatted("an end-of-file marker and %s behind it", counted(walk.behind_marker, "byte", "bytes").c_str());
    }
    return {};
}

}  // namespace

void print_records_part(const TableFacts& facts)
{
    std::fputs("\n\tWalking records ....\n", stdout);
    const RecordPlacement& placement = facts.placement;
    const RecordWalk& walk = placement.walk;
    // The lines below take the placement as settled, so a table without one goes to
    // print_no_placement, and nothing more is printed here.
    if (!placement.found) {
        print_no_placement(facts);
        return;
    }
    std::fputs(
        labelled_line("records at", formatted("header size %" PRIu32 ", record size %" PRIu32 ", %s", walk.header_size,
                                              walk.record_size, placement_origin(facts, walk, placement.start).c_str()))
            .c_str(),
        stdout);
    // Two layouts fit alike, so the second is shown in the same form as the first. placement.start
    // belongs to the layout taken; the rival's start is worked out from the field list and its own
    // header size.
    if (placement.ambiguous) {
        const RecordWalk& rival = placement.rival.walk;
        std::fputs(
            labelled_line(
                "or else",
                formatted("header size %" PRIu32 ", record size %" PRIu32 ", %s", rival.header_size, rival.record_size,
                          placement_origin(facts, rival, record_start(facts.list, rival.header_size)).c_str()))
                .c_str(),
            stdout);
    }
    std::fputs(labelled_line("records", formatted("%" PRId64 "", walk.records)).c_str(), stdout);
    std::fputs(labelled_line("behind them", left_over_text(placement)).c_str(), stdout);
    // A marker where a flag belongs is neither, though the records go on through it.
    const std::int64_t neither = placement.marker_flag_record >= 0 ? 1 : 0;
    // The marked record is taken out of those in use: 100 records, 5 of them deleted, and a marker
    // in place of one flag print as 94, 5 and 1.
    std::fputs(labelled_line("deletion flags", formatted("%" PRId64 " in use, %" PRId64 " deleted, %" PRId64 " neither blank nor *",
                                                       walk.records - walk.deleted - neither, walk.deleted, neither))
                   .c_str(),
               stdout);
    // Comes last and may print nothing, when the values raise no question.
    print_values_line(placement);
}

std::string code_page_warning_text(const CodePageWarning& warning)
{
    const std::string told = code_page_label(warning.told);
    // For UTF-8 the evidence is counted in characters, for other code pages in letters.
    const std::string from = grouped(warning.letters) + (warning.told == UTF8_CODE_PAGE ? " characters" : " letters");
    // The claim that the text contradicts comes from one of two places, the .cpg file or byte 29
    // of the header. The same flag steers the wording further on: a .cpg misleads the readers that
    // take it and is rewritten, while the byte is set.
    std::string text = warning.code_page_file ? warning.file + " says \"" + warning.says + "\""
                                              : "Byte 29 names " + code_page_label(warning.named);
    text.append(", but the text reads as ").append(told).append(" (told from ").append(from).append("): readers ");
    text.append(warning.code_page_file ? "that take the .cpg " : "").append("misread it; the records are sound, and ");
    // The command names the code page by the same label as the sentence before it, so the user can
    // copy it from there.
    text.append("tabrescue --code-page ").append(told).append(warning.code_page_file ? " rewrites it" : " sets it");
    return text;
}

// Damages come first, then code page warnings, then notes, each group in the order in which the
// verdict holds it. A verdict without any of them prints nothing.
void print_findings(const Verdict& verdict)
{
    for (const DamageFinding& damage : verdict.damages) {
        write_report_line(warning_line(damage));
    }
    for (const CodePageWarning& warning : verdict.code_page_warnings) {
        // code_page_warning_text gives the bare sentence, so the mark is put in front here;
        // warning_line already brings its own.
        write_report_line(std::string(WARNING_MARK) + code_page_warning_text(warning));
    }
    // The blank line sets the notes apart from the warnings and is left out when there are no
    // notes.
    if (!verdict.notes.empty()) {
        std::fputs("\n", stdout);
    }
    for (const NoteFinding& note : verdict.notes) {
        // Further lines of a long note begin with blanks in place of the label, so that "note:"
        // stands once for each note.
        std::fputs(fitted_lines(note_text(note), "\t           note: ", "\t                 ").c_str(), stdout);
    }
}

}  // namespace tabkit
