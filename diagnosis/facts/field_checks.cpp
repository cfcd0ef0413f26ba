#include "field_checks.h"

#include <algorithm>
#include <string_view>

#include "code_page.h"
#include "flag_scan.h"
#include "table_facts.h"
#include "table_kinds.h"
#include "value_sample.h"

namespace tabkit {

namespace {

constexpr std::size_t TYPE_AT = 11;
constexpr std::size_t DISPLACEMENT_AT = 12;
constexpr std::size_t LENGTH_AT = 16;
constexpr std::size_t DECIMALS_AT = 17;
constexpr std::size_t FLAGS_AT = 18;

bool judges_version(const TableFacts& facts)
{
    return is_known_version(facts.intro.version) && !facts.version_names_other_layout &&
           !is_dbase7_version(facts.intro.version);
}

TypeFit fit_of(const TableFacts& facts, char type, std::uint32_t length)
{
    const std::uint8_t version = facts.intro.version;
    const TypeFit fit = field_type_fit(version, judges_version(facts), type, length);
    // Memo fields under a version byte that declares no memo file are the memo check's.
    if (fit == TypeFit::not_in_version && is_memo_type(type) && memo_format_for_version(version) == MemoFormat::none) {
        return TypeFit::fits;
    }
    return fit;
}

bool has_high_byte(const std::string& name)
{
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Writers put punctuation in names (GIS exports, spreadsheets), and readers
// take it; no writer puts a control byte there. Bytes past 0x7F are national
// letters inside a name where the table names a code page, or where its other
// names have them too; else readers that read names as ASCII refuse them,
// and python3-dbf drops one that begins a name.
bool name_fits(const TableFacts& facts, std::size_t k)
{
    const std::vector<RecordField>& fields = facts.fields;
    bool national = facts.intro.layout == TableLayout::III_IV &&
                    facts.intro_bytes[III_IV_LANGUAGE_DRIVER_BYTE] != 0 &&
                    known_language_driver(facts.intro_bytes[III_IV_LANGUAGE_DRIVER_BYTE]);
    for (std::size_t other = 0; other < fields.size(); ++other) {
        national = national || (other != k && has_high_byte(fields[other].name));
    }
    const std::string& name = fields[k].name;
    if (!name.empty() && static_cast<unsigned char>(name.front()) >= 0x80) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [&](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !national);
    });
}

bool has_decimals(char type)
{
    return type == 'N' || type == 'F';
}

// Visual FoxPro's field flags: null (0x02), binary (0x04), counting up (0x0C);
// the system flag (0x01) only on its hidden null-flags field. Other kinds of
// table leave work areas and index marks in bytes 18 to 31, which no reader reads.
bool flags_fit(const TableFacts& facts, const RecordField& field)
{
    if (!judges_version(facts) || !is_backlink_version(facts.intro.version)) {
        return true;
    }
    if (field.type == '0') {
        return (field.flags & ~0x07) == 0;
    }
    return (field.flags & ~0x0E) == 0;
}

void check_field(const TableFacts& facts, std::size_t k, std::vector<FieldProblem>& problems)
{
    const RecordField& field = facts.fields[k];
    const TypeFit fit = fit_of(facts, field.type, field.length);
    if (fit == TypeFit::not_in_version) {
        problems.push_back({k, FieldFault::type_not_in_version, static_cast<unsigned char>(field.type), 0});
    } else if (fit == TypeFit::length) {
        problems.push_back({k, FieldFault::type_length, field.length,
                            fixed_length(field.type, facts.intro.version)});
    }
    if (!name_fits(facts, k)) {
        problems.push_back({k, FieldFault::name_bytes, 0, 0});
    }
    // A number's decimals, and a character field's byte 17, which readers take
    // for the high byte of its length, change how readers read the field; where
    // the records are that long, it is that byte. Other types' decimals are the
    // writers' (Visual FoxPro's display decimals of currency and double fields).
    const bool decimals_fit = has_decimals(field.type) ? field.decimals < std::max<std::uint32_t>(field.length, 1)
                              : field.type == 'C'       ? field.decimals == 0 || facts.placement.wide
                                                        : true;
    // Decimals are judged by a type that fits; a damaged type says nothing of them.
    if (!decimals_fit && fit == TypeFit::fits) {
        problems.push_back({k, FieldFault::decimals, field.decimals, 0});
    }
    if (!flags_fit(facts, field)) {
        problems.push_back({k, FieldFault::flags, field.flags, 0});
    }
    // Only Visual FoxPro keeps the field's offset in bytes 12 to 15; other
    // writers leave a memory address, zeros, or the field's end there (Perl
    // XBase, in its Visual FoxPro tables too).
    if (facts.intro.layout == TableLayout::III_IV && judges_version(facts) && is_backlink_version(facts.intro.version) &&
        field.displacement != 0 && field.displacement != field.offset &&
        field.displacement != field.offset + field.length) {
        problems.push_back({k, FieldFault::displacement, field.displacement, field.offset});
    }
}

// The field's bytes in the sampled records.
std::vector<std::vector<std::uint8_t>> sampled_values(TableSource& source, const TableFacts& facts,
                                                     const RecordField& field)
{
    const RecordWalk& walk = facts.placement.walk;
    std::vector<std::vector<std::uint8_t>> values;
    for (const std::int64_t r : sample_records(walk.records)) {
        std::vector<std::uint8_t> bytes(field.length);
        read_source(source, walk.header_size + r * static_cast<std::int64_t>(walk.record_size) + field.offset, bytes,
                    "Unable to read records from -> ");
        values.push_back(std::move(bytes));
    }
    return values;
}

bool blank(const std::vector<std::uint8_t>& value)
{
    return std::all_of(value.begin(), value.end(), [](std::uint8_t c) { return c == ' ' || c == 0; });
}

// The digits behind the point in every value that has any: the field's
// decimals, where they all agree; -1 where they do not or nothing shows.
int decimals_of_values(const std::vector<std::vector<std::uint8_t>>& values)
{
    int seen = -1;
    for (const std::vector<std::uint8_t>& bytes : values) {
        if (std::none_of(bytes.begin(), bytes.end(), [](std::uint8_t c) { return c >= '0' && c <= '9'; })) {
            continue;  // blank: nothing shown
        }
        const auto point = std::find(bytes.begin(), bytes.end(), '.');
        int decimals = 0;
        for (auto at = point == bytes.end() ? point : point + 1; at != bytes.end() && *at >= '0' && *at <= '9'; ++at) {
            ++decimals;
        }
        if (seen >= 0 && seen != decimals) {
            return -1;
        }
        seen = decimals;
    }
    return seen;
}

// What the values of a field show of its type: each telling type only by
// values of its own shape (numbers right-aligned behind blanks, dates, logical
// letters), text by values that are none of them.
bool values_show_type(const std::vector<std::vector<std::uint8_t>>& values, char type, std::uint32_t length)
{
    RecordField field;
    field.type = type;
    field.offset = 0;
    field.length = length;
    bool any = false;
    bool behind_blanks = false;
    for (const std::vector<std::uint8_t>& value : values) {
        if (blank(value)) {
            continue;
        }
        any = true;
        if (check_value(field, value) != ValueVerdict::parses) {
            return false;
        }
        const bool right_aligned = value.back() != ' ' && value.back() != 0;
        if ((type == 'N' || type == 'F' || type == 'M' || type == 'G' || type == 'P') && !right_aligned) {
            return false;
        }
        behind_blanks = behind_blanks || value.front() == ' ';
    }
    if (type == 'N' || type == 'F' || type == 'M' || type == 'G' || type == 'P') {
        return any && behind_blanks;  // full-width digits are as likely text
    }
    return any;
}

// Values that read as no number, nor as a date or logical where the length
// allows one: text, which only a character field holds.
bool values_are_text(const std::vector<std::vector<std::uint8_t>>& values, std::uint32_t length)
{
    bool any = false;
    bool other = false;  // a value that reads as another type
    for (const std::vector<std::uint8_t>& value : values) {
        if (blank(value)) {
            continue;
        }
        any = true;
        for (const char type : {'N', 'D', 'L'}) {
            RecordField field;
            field.type = type;
            field.offset = 0;
            field.length = length;
            other = other || check_value(field, value) == ValueVerdict::parses;
        }
    }
    return any && !other;
}

std::vector<std::uint8_t> le32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The one type a single bit from the damaged byte that fits the kind of
// table and the length, and that the values show; '\0' for none. Text shows
// only a character field: the binary and varying types of Visual FoxPro are
// never told by the values.
char restored_type(TableSource& source, const TableFacts& facts, const RecordField& field)
{
    const std::vector<std::vector<std::uint8_t>> values = sampled_values(source, facts, field);
    std::vector<char> shown;
    bool silent = false;
    for (int bit = 0; bit < 8; ++bit) {
        const char type = static_cast<char>(static_cast<unsigned char>(field.type) ^ (1U << bit));
        if (!is_known_field_type(type) || fit_of(facts, type, field.length) != TypeFit::fits) {
            continue;
        }
        const bool telling = std::string_view("NFDLMGP").find(type) != std::string_view::npos;
        if (telling ? values_show_type(values, type, field.length)
                    : type == 'C' && values_are_text(values, field.length)) {
            shown.push_back(type);
        } else if (!telling) {
            silent = true;  // a type no value could rule out
        }
    }
    return shown.size() == 1 && !silent ? shown.front() : '\0';
}

// Displacements that all other fields hold: their offsets, or zeros.
bool others_hold_offsets(const TableFacts& facts, std::size_t k, bool offsets)
{
    for (std::size_t other = 0; other < facts.fields.size(); ++other) {
        const RecordField& f = facts.fields[other];
        if (other != k && f.displacement != (offsets ? f.offset : 0U)) {
            return false;
        }
    }
    return facts.fields.size() > 1;
}

void repair_problem(TableSource& source, const TableFacts& facts, const FieldProblem& problem,
                    std::vector<FieldRepair>& repairs)
{
    const RecordField& field = facts.fields[problem.field];
    const std::string type(1, field.type);
    switch (problem.fault) {
    case FieldFault::type_not_in_version:
    case FieldFault::type_length:
        if (const char type_back = restored_type(source, facts, field); type_back != '\0') {
            repairs.push_back({problem.field, TYPE_AT, {static_cast<std::uint8_t>(type_back)},
                               "type " + type + " -> " + std::string(1, type_back) +
                                   ": one bit from the damaged byte, the only type its length and values fit"});
        }
        break;
    case FieldFault::decimals:
        if (!has_decimals(field.type)) {
            repairs.push_back({problem.field, DECIMALS_AT, {0},
                               "decimals " + std::to_string(field.decimals) + " -> 0: a field of type " + type +
                                   " has none"});
        } else if (const int decimals = decimals_of_values(sampled_values(source, facts, field));
                   decimals >= 0 && static_cast<std::uint32_t>(decimals) < field.length) {
            repairs.push_back({problem.field, DECIMALS_AT, {static_cast<std::uint8_t>(decimals)},
                               "decimals " + std::to_string(field.decimals) + " -> " + std::to_string(decimals) +
                                   ": the digits behind the point in every value"});
        }
        break;
    case FieldFault::flags:
        if (!is_backlink_version(facts.intro.version)) {
            repairs.push_back({problem.field, FLAGS_AT, {0},
                               "flags " + std::to_string(field.flags) + " -> 0: only Visual FoxPro tables have any"});
        }
        break;
    case FieldFault::displacement:
        for (const bool offsets : {true, false}) {
            if (others_hold_offsets(facts, problem.field, offsets)) {
                const std::uint32_t value = offsets ? field.offset : 0U;
                repairs.push_back({problem.field, DISPLACEMENT_AT, le32(value),
                                   "offset " + std::to_string(field.displacement) + " -> " + std::to_string(value) +
                                       (offsets ? ": where the field lies, as the field list says for the others"
                                                : ": as for the other fields")});
                break;
            }
        }
        break;
    case FieldFault::name_bytes: break;  // no evidence tells a name
    }
}

// Field lengths that do not add up to the records' size: the one field whose
// length, changed by the difference, makes the values read best, better than
// any other such change; none where the values cannot tell (a run of text
// fields), unless the table has that one field.
void repair_field_length(TableSource& source, const TableFacts& facts, std::vector<FieldRepair>& repairs)
{
    const RecordWalk& walk = facts.placement.walk;
    const auto difference =
        static_cast<std::int64_t>(walk.record_size) - static_cast<std::int64_t>(facts.list.record_size);
    if (facts.fields.empty() || difference == 0 || facts.intro.layout != TableLayout::III_IV) {
        return;
    }
    int best = -1;
    std::vector<std::size_t> leaders;
    for (std::size_t k = 0; k < facts.fields.size(); ++k) {
        const std::int64_t length = facts.fields[k].length + difference;
        if (length < 1 || length > 255 || fixed_length(facts.fields[k].type, facts.intro.version) != 0) {
            continue;
        }
        std::vector<RecordField> fields = facts.fields;
        fields[k].length = static_cast<std::uint32_t>(length);
        for (std::size_t after = k + 1; after < fields.size(); ++after) {
            fields[after].offset = fields[after - 1].offset + fields[after - 1].length;
        }
        const ValueScore score = sample_values(source, walk.header_size, walk.record_size, walk.records, fields);
        if (!values_agree(score)) {
            continue;
        }
        const int percent = score.checked == 0 ? -1 : parse_percent(score);
        if (percent > best) {
            best = percent;
            leaders.clear();
        }
        if (percent == best) {
            leaders.push_back(k);
        }
    }
    const bool told = leaders.size() == 1 && (best >= 0 || facts.fields.size() == 1);
    if (told) {
        const std::size_t k = leaders.front();
        const auto length = static_cast<std::uint8_t>(facts.fields[k].length + difference);
        const char* why = facts.fields.size() == 1 ? ", and it is the table's one field"
                                                   : ", and only this field's values read right so";
        repairs.push_back({k, LENGTH_AT, {length},
                           "length " + std::to_string(facts.fields[k].length) + " -> " + std::to_string(length) +
                               ": the records are " + std::to_string(walk.record_size) + " bytes long" + why});
    }
}

// The types libraries write under a version byte that has none of them, each
// at its own length (integer, currency, datetime, timestamp, autoincrement
// under 0x03), and dates of 10 bytes: readers read them by their type.
bool writers_type(FieldFault fault, std::uint8_t version, char type, std::uint32_t length)
{
    if (fault == FieldFault::type_length) {
        return type == 'D' && length == 10;
    }
    // python3-dbf refuses the types of other versions in Visual FoxPro tables.
    if (fault != FieldFault::type_not_in_version || is_backlink_version(version)) {
        return false;
    }
    switch (type) {
    case 'I':
    case '+': return length == 4;
    case 'Y':
    case 'T':
    case '@': return length == 8;
    default: return false;
    }
}

}  // namespace

std::vector<FieldProblem> field_problems(const TableFacts& facts)
{
    std::vector<FieldProblem> problems;
    for (std::size_t k = 0; k < facts.fields.size(); ++k) {
        if (static_cast<int>(k) != facts.list.damaged_slot) {
            check_field(facts, k, problems);
        }
    }
    return problems;
}

std::vector<FieldRepair> repair_fields(TableSource& source, const TableFacts& facts)
{
    std::vector<FieldRepair> repairs;
    const RecordPlacement& placement = facts.placement;
    if (!placement.found || placement.ambiguous || !placement.certain) {
        return repairs;
    }
    for (const FieldProblem& problem : field_problems(facts)) {
        repair_problem(source, facts, problem, repairs);
    }
    if (facts.list.whole && placement.walk.record_size != facts.list.record_size &&
        placement.walk.record_size != facts.list.record_size_wide) {
        repair_field_length(source, facts, repairs);
    }
    if (facts.list.damaged_slot >= 0) {
        const auto k = static_cast<std::size_t>(facts.list.damaged_slot);
        const RecordField& slot = facts.fields[k];
        // A type byte no version defines, one bit from the type that fits; a name that
        // begins with a NUL tells nothing.
        if (!is_known_field_type(slot.type)) {
            repair_problem(source, facts, {k, FieldFault::type_not_in_version, 0, 0}, repairs);
        }
    }
    return repairs;
}

std::vector<FieldProblem> take_writers_habits(const TableFacts& facts, std::vector<FieldProblem>& problems,
                                             const std::vector<FieldRepair>& repairs)
{
    std::vector<FieldProblem> habits;
    std::vector<FieldProblem> damage;
    for (const FieldProblem& problem : problems) {
        const RecordField& field = facts.fields[problem.field];
        const bool restored = std::any_of(repairs.begin(), repairs.end(), [&](const FieldRepair& repair) {
            return repair.field == problem.field && repair.at == TYPE_AT;
        });
        (!restored && writers_type(problem.fault, facts.intro.version, field.type, field.length) ? habits : damage).push_back(problem);
    }
    problems = std::move(damage);
    return habits;
}

}  // namespace tabkit
