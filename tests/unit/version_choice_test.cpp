// The version byte a rescue writes, from the facts alone: kept where it fits,
// put back where one bit of it flipped, else the one the evidence calls for,
// and none where the evidence tells none. A wrong byte here makes a rescued
// table that readers open as another kind, or refuse.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table_facts.h"
#include "version_choice.h"

namespace tabkit {
namespace {

struct VersionCase {
    const char* label;
    TableLayout layout;
    std::uint8_t old;     // the version byte the intro holds
    bool intro_lost;
    bool backlink;        // the records lie behind a 263-byte backlink
    MemoFormat memo;      // the memo file beside the table
    std::vector<RecordField> fields;
    bool known;
    std::uint8_t version;
    std::string why;
};

TableFacts facts_of(const VersionCase& c)
{
    TableFacts facts;
    facts.intro.layout = c.layout;
    facts.intro.version = c.old;
    facts.fields = c.fields;
    for (const RecordField& field : c.fields) {
        facts.list.memo_fields = facts.list.memo_fields || field.type == 'M';
    }
    facts.placement.found = true;
    facts.placement.start = c.backlink ? RecordStart::backlink : RecordStart::terminator;
    facts.memo.format = c.memo;
    return facts;
}

class VersionChoices : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionChoices, FollowTheEvidence)
{
    const VersionCase& c = GetParam();
    const VersionChoice choice = choose_version(facts_of(c), c.intro_lost);
    EXPECT_EQ(choice.known, c.known);
    EXPECT_EQ(static_cast<unsigned>(choice.version), static_cast<unsigned>(c.version));
    EXPECT_EQ(choice.why, c.why);
}

const RecordField NAME{"NAME", 'C', 1, 10};
const RecordField NOTES{"NOTES", 'M', 11, 10};
const RecordField BINARY_NOTES{"NOTES", 'M', 11, 4};
RecordField counter()
{
    RecordField field{"ID", 'I', 11, 4};
    field.flags = 0x0C;  // counts up by itself
    return field;
}

constexpr TableLayout III = TableLayout::III_IV;
constexpr MemoFormat no_memo = MemoFormat::none;

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionChoices,
    ::testing::Values(
        VersionCase{"dbase_ii", TableLayout::II, 0x7F, true, false, no_memo, {NAME}, true, 0x02,
                    "the field list of dBASE II"},
        VersionCase{"fitting_byte_kept", III, 0x03, false, false, no_memo, {NAME}, true, 0x03, "kept"},
        VersionCase{"memo_byte_without_memo_fields_one_bit_off", III, 0x83, false, false, no_memo, {NAME}, true,
                    0x03, "one bit from the old byte, and no backlink and no memo fields"},
        VersionCase{"lost_without_memo_fields", III, 0x00, true, false, no_memo, {NAME}, true, 0x03,
                    "no backlink and no memo fields"},
        VersionCase{"lost_with_dbase_iii_memo", III, 0x00, true, false, MemoFormat::dbt_iii, {NAME, NOTES}, true,
                    0x83, "memo fields and a dBASE III .DBT memo file beside the table"},
        VersionCase{"lost_with_dbase_iv_memo", III, 0x00, true, false, MemoFormat::dbt_iv, {NAME, NOTES}, true,
                    0x8B, "memo fields and a dBASE IV .DBT memo file beside the table"},
        VersionCase{"lost_with_fpt_memo", III, 0x00, true, false, MemoFormat::fpt, {NAME, NOTES}, true, 0xF5,
                    "memo fields and a .FPT memo file beside the table"},
        VersionCase{"damaged_with_memo_fields_and_no_memo_file", III, 0x00, false, false, no_memo, {NAME, NOTES},
                    false, 0x00, "memo fields, but no memo file beside the table to tell which version byte"},
        VersionCase{"backlink", III, 0x00, true, true, no_memo, {NAME}, true, 0x30,
                    "the records lie behind a 263-byte backlink, as in Visual FoxPro; nothing tells it from "
                    "FoxPro 2 (0xF5) as python3-dbf writes it, the other choice"},
        VersionCase{"backlink_and_counter", III, 0x00, true, true, no_memo, {NAME, counter()}, true, 0x31,
                    "the records lie behind a 263-byte backlink, and a field counts up by itself, as in Visual "
                    "FoxPro"},
        VersionCase{"backlink_and_memo_of_digits", III, 0x00, true, true, MemoFormat::fpt, {NAME, NOTES}, true, 0xF5,
                    "memo fields of 10 digits behind a 263-byte backlink, as python3-dbf writes FoxPro 2 tables"},
        VersionCase{"binary_memo_without_backlink", III, 0x00, true, false, MemoFormat::fpt, {NAME, BINARY_NOTES},
                    true, 0x30, "fields of Visual FoxPro's own kinds, though no backlink is there"}),
    [](const ::testing::TestParamInfo<VersionCase>& row) { return std::string(row.param.label); });

// A byte fits where the evidence allows it, the rare kinds by what they
// declare; a dBASE 7 byte or an unknown one never does.
TEST(VersionFits, ByTheEvidenceAndWhatTheByteDeclares)
{
    const VersionCase plain{"", III, 0x03, false, false, no_memo, {NAME}, true, 0, ""};
    const TableFacts facts = facts_of(plain);
    EXPECT_TRUE(version_fits(facts, 0x03));
    EXPECT_TRUE(version_fits(facts, 0xFB));
    EXPECT_FALSE(version_fits(facts, 0x83));  // declares a .DBT, and no field is a memo field
    EXPECT_FALSE(version_fits(facts, 0x30));  // declares a backlink the records do not lie behind
    EXPECT_FALSE(version_fits(facts, 0x04));  // dBASE 7
    EXPECT_FALSE(version_fits(facts, 0x02));  // dBASE II's byte over III/IV descriptors
    const VersionCase with_memo{"", III, 0x8B, false, false, MemoFormat::dbt_iv, {NAME, NOTES}, true, 0, ""};
    EXPECT_TRUE(version_fits(facts_of(with_memo), 0x8B));
    EXPECT_FALSE(version_fits(facts_of(with_memo), 0xF5));  // declares a .FPT beside a .DBT
}

}  // namespace
}  // namespace tabkit
