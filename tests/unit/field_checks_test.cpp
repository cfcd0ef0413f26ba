// Each field descriptor set against the kind of table, its own type and the
// other descriptors, from tables in memory: a fault missed leaves readers to
// trip on the field, and one made up sends a rescue to change bytes readers
// take as they are.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "facts_from_bytes.h"
#include "field_checks.h"
#include "table_fixture.h"

namespace tabkit {
namespace {

using namespace test;

// Each row is built into a whole table in memory, read back into facts and judged by
// field_problems. problems_line flattens what is found into one string, which is compared with the
// row's own. That comparison is exact, so an extra problem, a missing one or another order fails
// the row, and an empty string demands that nothing be found.
struct FieldCase {
    const char* label;
    std::uint8_t version;
    std::vector<Bytes> slots;
    // In each row this is one byte longer than the slots' lengths together: 1 + 10 + 9 = 20 for
    // the nine-byte date.
    std::string record;  // one record, its deletion flag first; the table holds three
    std::string problems;
};

// "1 type_length 9/8": each problem's field (from 0), fault, value and expected value.
std::string problems_line(const std::vector<FieldProblem>& problems)
{
    // Indexed by the numeric value of the fault, so the words must keep the order of the
    // enumerators. A fault numbered past the last word would read beyond the array.
    static constexpr const char* FAULTS[] = {"type_not_in_version", "type_length", "name_bytes",
                                             "decimals", "flags", "displacement"};
    std::string line;
    for (const FieldProblem& p : problems) {
        line.append(line.empty() ? "" : ", ").append(std::to_string(p.field)).append(" ");
        line.append(FAULTS[static_cast<int>(p.fault)]).append(" ").append(std::to_string(p.value));
        line.append("/").append(std::to_string(p.expected));
    }
    return line;
}

// A slot with bytes 12 to 15 (the field's displacement) and byte 18 (its flags) set.
Bytes with_foxpro_bytes(Bytes slot, std::uint32_t displacement, std::uint8_t flags)
{
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12 in bytes 12 to 15.
    for (std::size_t i = 0; i < 4; ++i) {
        slot[12 + i] = static_cast<std::uint8_t>(displacement >> (8 * i));
    }
    slot[18] = flags;
    return slot;
}

class FieldChecks : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldChecks, FindTheFaultsOfEachDescriptor)
{
    const FieldCase& c = GetParam();
    Bytes table = table3(c.slots, repeat(bytes_of(c.record), 3), 3);
    // table3 is not told the version, so byte 0 is overwritten here, before the facts are read
    // from it.
    table[0] = c.version;
    // facts_from_bytes has an expectation of its own, so a row also fails if finding its records
    // reports a problem.
    EXPECT_EQ(problems_line(field_problems(facts_from_bytes(table))), c.problems);
}

// The leading std::string makes each + join text, since two literals cannot be added.
const std::string SOUND_RECORD = std::string(" ") + "Ada Lovela" + " 3.50" + "18151210" + "T";

// Labels become test names, so they must be unique and hold only letters, digits and underscores.
// The same slot bytes are judged by version: flag 0x10 passes under 0x03 but gives 16/0 under
// 0x30, where 0x02 passes. The first field's expected displacement is 1, just behind the deletion
// flag; 11, which is 1 + 10, is accepted as its end, while 99 is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldChecks,
    ::testing::Values(
        FieldCase{"sound",
                  0x03,
                  {slot3("NAME", 'C', 10), slot3("PRICE", 'N', 5, 2), slot3("BORN", 'D', 8), slot3("OK", 'L', 1)},
                  SOUND_RECORD,
                  ""},
        FieldCase{"date_of_nine_bytes", 0x03, {slot3("NAME", 'C', 10), slot3("BORN", 'D', 9)},
                  std::string(" ") + "Ada Lovela" + "18151210 ", "1 type_length 9/8"},
        FieldCase{"decimals_as_many_as_the_length", 0x03, {slot3("NAME", 'C', 10), slot3("PRICE", 'N', 5, 5)},
                  std::string(" ") + "Ada Lovela" + "  350", "1 decimals 5/0"},
        FieldCase{"decimals_of_a_character_field", 0x03, {slot3("NAME", 'C', 10, 1)},
                  std::string(" ") + "Ada Lovela", "0 decimals 1/0"},
        FieldCase{"control_byte_in_a_name", 0x03, {slot3("NA\x01ME", 'C', 10)}, std::string(" ") + "Ada Lovela",
                  "0 name_bytes 0/0"},
        FieldCase{"national_letter_first", 0x03, {slot3("\xC4LTER", 'C', 10)}, std::string(" ") + "Ada Lovela",
                  "0 name_bytes 0/0"},
        FieldCase{"national_letter_with_no_code_page", 0x03, {slot3("GR\xD6SSE", 'C', 10)},
                  std::string(" ") + "Ada Lovela", "0 name_bytes 0/0"},
        FieldCase{"punctuation_in_a_name", 0x03, {slot3("ST-NR", 'C', 10)}, std::string(" ") + "Ada Lovela", ""},
        FieldCase{"memo_field_under_a_byte_without_memo", 0x03, {slot3("NAME", 'C', 10), slot3("NOTES", 'M', 10)},
                  std::string(" ") + "Ada Lovela" + "          ", ""},
        FieldCase{"flags_and_displacement_left_by_other_writers", 0x03,
                  {with_foxpro_bytes(slot3("NAME", 'C', 10), 0x12345678, 0x10)}, std::string(" ") + "Ada Lovela", ""},
        FieldCase{"foxpro_flag_no_reader_knows", 0x30, {with_foxpro_bytes(slot3("NAME", 'C', 10), 1, 0x10)},
                  std::string(" ") + "Ada Lovela", "0 flags 16/0"},
        FieldCase{"foxpro_null_flag", 0x30, {with_foxpro_bytes(slot3("NAME", 'C', 10), 1, 0x02)},
                  std::string(" ") + "Ada Lovela", ""},
        FieldCase{"foxpro_displacement_elsewhere", 0x30, {with_foxpro_bytes(slot3("NAME", 'C', 10), 99, 0)},
                  std::string(" ") + "Ada Lovela", "0 displacement 99/1"},
        FieldCase{"foxpro_displacement_at_the_end", 0x30, {with_foxpro_bytes(slot3("NAME", 'C', 10), 11, 0)},
                  std::string(" ") + "Ada Lovela", ""}),
    [](const ::testing::TestParamInfo<FieldCase>& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace tabkit
