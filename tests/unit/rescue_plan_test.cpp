// The rescue plan on plain facts: every change with its offset, the bytes
// there, the bytes it gets and its reason; and the plans it will not make.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "facts_from_bytes.h"
#include "glean_fixture.h"
#include "rescue_plan.h"
#include "table_kinds_fixture.h"
#include "verdict.h"

namespace tabkit::test {
namespace {

// One damaged table and the plan expected for it. The order of the changes counts, since they are
// compared index by index; a refused table has sure false, a reason in why_not and no changes.
struct PlanCase {
    const char* label;
    Bytes table;
    bool sure;
    std::string why_not;
    std::vector<Change> changes;
    bool sound_table_helps = false;
};

// The rows run under the prefix given at instantiation, as Tables/Plan, so the plain TEST(Plan,
// ...) further down is a suite apart and doesn't use this fixture.
class Plan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(Plan, ChangesWhatTheEvidenceTells)
{
    const PlanCase& c = GetParam();
    const TableFacts facts = facts_from_bytes(c.table);
    const Verdict verdict = judge_table(facts);
    const std::int64_t end = records_end(facts.placement.walk);
    // Only a partial tail hands over bytes. For the table cut to 160 bytes, the one whole record
    // ends at 129 + 22 = 151, which leaves the 9 bytes at 151 to 159.
    const Bytes behind = facts.placement.walk.tail == RecordTail::partial
                             ? Bytes(c.table.begin() + static_cast<long>(end), c.table.end())
                             : Bytes{};
    // The empty SoundTable means the plan must come from the damaged table alone.
    const RescuePlan plan = plan_table_rescue(facts, verdict, c.table, behind, SoundTable{});
    EXPECT_EQ(plan.sure, c.sure);
    EXPECT_EQ(plan.why_not, c.why_not);
    EXPECT_EQ(plan.sound_table_helps, c.sound_table_helps);
    // Stops the test on a wrong count, as the loop would otherwise index past the end of a shorter
    // plan.
    ASSERT_EQ(plan.changes.size(), c.changes.size());
    for (std::size_t i = 0; i < c.changes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan.changes[i].offset, c.changes[i].offset);
        EXPECT_EQ(plan.changes[i].old_bytes, c.changes[i].old_bytes);
        EXPECT_EQ(plan.changes[i].new_bytes, c.changes[i].new_bytes);
        EXPECT_EQ(plan.changes[i].reason, c.changes[i].reason);
        EXPECT_EQ(plan.changes[i].shown, c.changes[i].shown);
    }
}

// The first 9 bytes of the people table's second record.
Bytes second_record_start()
{
    // Records are 22 bytes long, so the second starts at 22; the 9 bytes up to 31 are what the cut
    // at 129 + 22 + 9 leaves of it.
    const Bytes records = people_records();
    return Bytes(records.begin() + 22, records.begin() + 31);
}

const Change VERSION_3{0, {0}, {3}, "version 0x00 -> 0x03: no backlink and no memo fields", {}};
// The year byte counts from 1900, so 89 is 1989. The rows hold only while the code under test
// takes this fixed day as today, not the clock's.
const Change DATE{1, {0, 0, 0}, {89, 12, 25}, "date of last update not a date (0 0 0) -> 1989-12-25, today", {}};

// Counts and sizes are little-endian. The cut row expects the removal before the marker, both at
// 151, because the marker goes where the partial record began. The garbage row fills bytes 12 to
// 31 and expects them cleared in three changes, 17 + 1 + 2 bytes; in intro_lost those bytes need
// no change.
INSTANTIATE_TEST_SUITE_P(
    Tables, Plan,
    ::testing::Values(
        PlanCase{"count_only", with_byte(people_table(), 4, 7), true, "",
                 {{4, {7, 0, 0, 0}, {2, 0, 0, 0}, "record count 7 -> 2: 2 whole records behind the header", {}}}},
        PlanCase{"intro_lost",
                 zero_intro(people_table()),
                 true,
                 "",
                 {VERSION_3, DATE, {4, {0, 0, 0, 0}, {2, 0, 0, 0}, "record count 0 -> 2: 2 whole records behind the header", {}},
                  {8, {0, 0}, {129, 0}, "header size 0 -> 129: the records follow the field list", {}},
                  {10, {0, 0}, {22, 0}, "record size 0 -> 22: 1 + the field lengths", {}}}},
        PlanCase{"cut_inside_a_record",
                 cut(people_table(), 129 + 22 + 9),
                 true,
                 "",
                 {{4, {2, 0, 0, 0}, {1, 0, 0, 0}, "record count 2 -> 1: 1 whole record behind the header", {}},
                  {151, second_record_start(), {},
                   "remove a partial record of 9 bytes at 151", {}},
                  {151, {}, {0x1A}, "append end-of-file marker", {}}}},
        PlanCase{"intro_garbage_keeps_no_byte_of_it",
                 with_bytes(zero_intro(people_table()), 12, Bytes(20, 0x77)),
                 true,
                 "",
                 {VERSION_3, DATE, {4, {0, 0, 0, 0}, {2, 0, 0, 0}, "record count 0 -> 2: 2 whole records behind the header", {}},
                  {8, {0, 0}, {129, 0}, "header size 0 -> 129: the records follow the field list", {}},
                  {10, {0, 0}, {22, 0}, "record size 0 -> 22: 1 + the field lengths", {}},
                  {12, Bytes(17, 0x77), Bytes(17, 0), "bytes 12 to 28 of lost first 32 bytes: nothing tells them, so 0", {}},
                  {29, {0x77}, {0}, "language driver 0x77 -> 0x00: the first 32 bytes are lost", {}},
                  {30, {0x77, 0x77}, {0, 0}, "bytes 30 and 31 of lost first 32 bytes: nothing tells them, so 0", {}}}},
        PlanCase{"descriptors_gone", Bytes(129, 'G') + people_records() + Bytes{0x1A}, false,
                 "the field list is gone", {}, true},
        PlanCase{"records_damaged", with_byte(people_table(), 129, 'X'), false,
                 "records begin with neither a blank nor \"*\": they are damaged themselves, or lie elsewhere", {}}),
    LabelName{});

TEST(Plan, SizeAfterCountsRemovalsAndAppends)
{
    // The overwrite swaps one byte for one and adds nothing, the removal takes 9 and the append
    // adds 1: 109 - 9 + 1 = 101.
    const std::vector<Change> changes{{4, {1}, {2}, "", {}}, {100, Bytes(9, 1), {}, "", {}}, {100, {}, {0x1A}, "", {}}};
    EXPECT_EQ(size_after(109, changes), 101);
}

}  // namespace
}  // namespace tabkit::test
