// The descriptor walk on plain bytes: where each layout's list ends, and what
// it holds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor_walk.h"
#include "glean_fixture.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

struct WalkCase {
    const char* label;
    TableLayout layout;
    Bytes head;
    std::uint16_t fields;
    std::uint16_t slots_listed;
    bool whole;
    std::uint32_t end;
    std::uint32_t record_size;
    bool memo_fields = false;
    bool null_behind_terminator = false;
    int damaged_slot = -1;
    bool terminator_lost = false;
};

class DescriptorWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(DescriptorWalk, EndsWhereTheListEnds)
{
    const WalkCase& c = GetParam();
    const DescriptorList list = walk_descriptors(c.layout, c.head);
    EXPECT_EQ(list.fields, c.fields);
    EXPECT_EQ(list.slots_listed, c.slots_listed);
    EXPECT_EQ(list.whole, c.whole);
    EXPECT_EQ(list.end, c.end);
    EXPECT_EQ(list.record_size, c.record_size);
    EXPECT_EQ(list.memo_fields, c.memo_fields);
    EXPECT_EQ(list.null_behind_terminator, c.null_behind_terminator);
    EXPECT_EQ(list.damaged_slot, c.damaged_slot);
    EXPECT_EQ(list.terminator_lost, c.terminator_lost);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DescriptorWalk,
    ::testing::Values(
        WalkCase{"iii_at_the_terminator", TableLayout::III_IV, people_table(), 3, 3, true, 129, 22},
        WalkCase{"iii_pad_byte_behind", TableLayout::III_IV,
                 table3_with(3, people_slots(), {0}, people_records(), 2, {0x1A}), 3, 3, true, 129, 22, false, true},
        WalkCase{"iii_memo_field", TableLayout::III_IV, memo_table(0x83), 2, 2, true, 97, 21, true},
        WalkCase{"iii_no_fields", TableLayout::III_IV, intro3(0, 33, 1) + Bytes{0x0D, 0x1A}, 0, 0, true, 33, 1},
        // A slot of a type no version defines ends the list where nothing follows it.
        WalkCase{"iii_runs_into_records", TableLayout::III_IV, cut(with_byte(people_table(), 32 + 64 + 11, '!'), 128),
                 2, 2, false, 97, 14},
        // ... and is a damaged slot where descriptors and the terminator follow it.
        WalkCase{"iii_damaged_type_byte", TableLayout::III_IV, with_byte(people_table(), 32 + 32 + 11, '!'), 3, 3,
                 true, 129, 22, false, false, 1},
        WalkCase{"iii_name_begins_with_nul", TableLayout::III_IV, with_byte(people_table(), 32, 0), 3, 3, true, 129,
                 22, false, false, 0},
        // Where the stated header size puts the terminator, the list ends.
        WalkCase{"iii_terminator_overwritten", TableLayout::III_IV, with_byte(people_table(), 128, 'X'), 3, 3, true,
                 129, 22, false, false, -1, true},
        WalkCase{"iii_terminator_overwritten_behind_a_backlink", TableLayout::III_IV,
                 with_byte(foxpro_table(), 128, ' '), 3, 3, true, 129, 22, false, true, -1, true},
        WalkCase{"iii_head_ends_in_a_slot", TableLayout::III_IV, cut(people_table(), 32 + 40), 1, 1, false, 65, 11},
        WalkCase{"ii_ends_at_a_blank_slot", TableLayout::II, ii_table(), 2, 32, true, 521, 30},
        // The stated record size counts the slot that describes no field: one damaged slot.
        WalkCase{"ii_damaged_type_byte", TableLayout::II, with_byte(ii_table(), 8 + 16 + 11, '!'), 2, 32, true, 521,
                 30, false, false, 1},
        WalkCase{"ii_slot_that_is_no_field", TableLayout::II,
                 with_byte(with_byte(ii_table(), 8 + 16 + 11, '!'), 6, 0), 1, 32, false, 521, 21},
        WalkCase{"ii_all_32_fields", TableLayout::II,
                 intro2(0, 33) + repeat(slot2("F", 'C', 1), 32) + Bytes{0x0D}, 32, 32, true, 521, 33}),
    LabelName{});

TEST(DescriptorWalk, KnowsADescriptorByItsTypeAndFirstByte)
{
    EXPECT_TRUE(looks_like_descriptor(slot3("NAME", 'C', 10)));
    EXPECT_TRUE(looks_like_descriptor(slot3("N", '0', 1)));  // the hidden null flags of Visual FoxPro
    EXPECT_FALSE(looks_like_descriptor(slot3("NAME", 'Z', 10)));
    EXPECT_FALSE(looks_like_descriptor(with_byte(slot3("NAME", 'C', 10), 0, 0x00)));
    EXPECT_FALSE(looks_like_descriptor(with_byte(slot3("NAME", 'C', 10), 0, 0x0D)));
}

}  // namespace
}  // namespace tabkit::test
