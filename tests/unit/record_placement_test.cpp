// Where the records lie, on tables in temporary files: the stated sizes where
// the records line up there, else the sizes the descriptors allow, and how
// sure the placement is.
#include <vector>

#include <gtest/gtest.h>

#include "facts_from_bytes.h"
#include "glean_fixture.h"
#include "record_placement.h"
#include "table_facts.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

struct PlacementCase {
    const char* label;
    Bytes table;
    bool found;
    bool certain;
    std::uint32_t header_size;
    std::uint32_t record_size;
    std::int64_t records;
    RecordTail tail;
    RecordStart start;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, FindsWhereTheRecordsLie)
{
    const PlacementCase& c = GetParam();
    const RecordPlacement placement = facts_from_bytes(c.table).placement;
    EXPECT_EQ(placement.found, c.found);
    EXPECT_EQ(placement.certain, c.certain);
    EXPECT_EQ(placement.walk.header_size, c.header_size);
    EXPECT_EQ(placement.walk.record_size, c.record_size);
    EXPECT_EQ(placement.walk.records, c.records);
    EXPECT_EQ(placement.walk.tail, c.tail);
    EXPECT_EQ(placement.start, c.start);
}

const Bytes PADDED = table3_with(3, people_slots(), {0}, people_records(), 2, {0x1A});

INSTANTIATE_TEST_SUITE_P(
    Tables, Placement,
    ::testing::Values(
        PlacementCase{"as_stated", people_table(), true, true, 129, 22, 2, RecordTail::marker,
                      RecordStart::terminator},
        PlacementCase{"intro_lost", zero_intro(people_table()), true, true, 129, 22, 2, RecordTail::marker,
                      RecordStart::terminator},
        PlacementCase{"behind_a_backlink", zero_intro(foxpro_table()), true, true, 392, 22, 2, RecordTail::nothing,
                      RecordStart::backlink},
        PlacementCase{"behind_a_pad_byte", zero_intro(PADDED), true, true, 130, 22, 2, RecordTail::marker,
                      RecordStart::gap},
        // Only a partial record behind them: the flags alone prove nothing.
        PlacementCase{"cut_with_the_intro_lost", cut(zero_intro(people_table()), 129 + 22 + 3), true, false, 129,
                      22, 1, RecordTail::partial, RecordStart::terminator},
        PlacementCase{"nowhere", with_byte(zero_intro(people_table()), 129 + 22, 'X'), false, false, 0, 0, 0,
                      RecordTail::nothing, RecordStart::unknown},
        // The stated sizes agree with the descriptors; the record itself is odd.
        PlacementCase{"records_damaged_themselves", with_byte(people_table(), 129, 'X'), false, false, 129, 22, 2,
                      RecordTail::marker, RecordStart::unknown}),
    LabelName{});

TEST(Placement, TellsWhereRecordsStartFromTheTerminator)
{
    DescriptorList list;
    list.whole = true;
    list.end = 129;
    EXPECT_EQ(record_start(list, 129), RecordStart::terminator);
    EXPECT_EQ(record_start(list, 392), RecordStart::backlink);
    EXPECT_EQ(record_start(list, 130), RecordStart::gap);
    list.whole = false;
    EXPECT_EQ(record_start(list, 129), RecordStart::unknown);
    list.whole = true;
    EXPECT_TRUE(sizes_agree(list, 392, 1));
    EXPECT_FALSE(sizes_agree(list, 130, 1));
}

}  // namespace
}  // namespace tabkit::test
