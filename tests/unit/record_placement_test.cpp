// Where the records lie, on tables in temporary files: the stated sizes where
// the records line up there, else the sizes the descriptors allow, and how
// sure the placement is.
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "facts_from_bytes.h"
#include "glean_fixture.h"
#include "record_placement.h"
#include "table_facts.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"
#include "table_layout.h"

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
                      RecordTail::marker, RecordStart::unknown},
        // Stated sizes give way to the descriptors' where only these end the records with the file...
        PlacementCase{"header_size_bit_flipped", with_byte(people_table(), 8, 129 ^ 32), true, true, 129, 22, 2,
                      RecordTail::marker, RecordStart::terminator},
        PlacementCase{"header_size_one_too_large", with_byte(people_table(), 8, 130), true, true, 129, 22, 2,
                      RecordTail::marker, RecordStart::terminator},
        // ... and where a record size of twice theirs lines up too, the finer one is theirs.
        PlacementCase{"record_size_doubled_count_halved", with_bytes(people_table(), 4, Bytes{1, 0, 0, 0, 129, 0, 44, 0}),
                      true, true, 129, 22, 2, RecordTail::marker, RecordStart::terminator},
        // Bytes behind the records that end in a marker, or whole records of a fraction of
        // the size: no partial record, for certain.
        PlacementCase{"leftover_ends_in_a_marker",
                      cut(people_table(), 129 + 22 + 3) + Bytes{0x1A}, true, false, 129, 22, 1, RecordTail::partial,
                      RecordStart::terminator},
        PlacementCase{"records_of_a_fraction_of_the_size",
                      table3_with(3, {slot3("TEXT", 'C', 49)}, {}, repeat(bytes_of(" abcdefghi"), 41), 8, {}), true,
                      false, 65, 50, 8, RecordTail::partial, RecordStart::terminator},
        // No record, and part of one begun behind a writer's pad NUL: the stated
        // sizes, the pad counted, and the count tell it, as they do without a pad.
        PlacementCase{"appended_to_no_record", table3_with(3, people_slots(), {}, bytes_of(" Ann"), 0, {}), true,
                      true, 129, 22, 0, RecordTail::partial, RecordStart::terminator},
        PlacementCase{"appended_to_no_record_behind_a_pad",
                      table3_with(3, people_slots(), {0}, bytes_of(" Ann"), 0, {}), true, true, 130, 22, 0,
                      RecordTail::partial, RecordStart::gap},
        // A lost intro and a cut, where the bytes behind the terminator are records: no backlink;
        // and many records whose values show at the descriptors' sizes: the cut for certain.
        PlacementCase{"no_backlink_of_record_bytes", cut(zero_intro(table3(people_slots(), repeat(people_records(), 20),
                                                                          40)),
                                                        129 + 263 + 22 * 5),
                      true, true, 129, 22, 16, RecordTail::partial, RecordStart::terminator},
        // Fewer records than that, with the intro lost: too few to tell a cut.
        PlacementCase{"a_few_records_cut_with_the_intro_lost",
                      cut(zero_intro(table3(people_slots(), repeat(people_records(), 20), 40)), 129 + 22 * 7 + 5),
                      true, false, 129, 22, 7, RecordTail::partial, RecordStart::terminator},
        // ... or records of text alone, whose values show nothing.
        PlacementCase{"text_alone_cut_with_the_intro_lost",
                      cut(zero_intro(table3({slot3("TEXT", 'C', 9)}, repeat(bytes_of(" abcdefghi"), 40), 40)),
                          65 + 10 * 20 + 5),
                      true, false, 65, 10, 20, RecordTail::partial, RecordStart::terminator}),
    LabelName{});

TEST(Placement, BytesInsertedInsideTheRecordsAreNoPartialRecord)
{
    // One byte inserted in the last of 20 records: the marker moved on with them.
    const Bytes table = table3(people_slots(), repeat(people_records(), 10), 20);
    const RecordPlacement placement =
        facts_from_bytes(with_inserted(table, 129 + 19 * 22 + 5, Bytes{' '})).placement;
    EXPECT_TRUE(placement.found);
    EXPECT_FALSE(placement.certain);
    EXPECT_EQ(placement.out_of_step_bytes, 1);
    EXPECT_EQ(placement.walk.partial_size, 2);

    // One byte inserted in record 3 of 20, where the records behind it still begin with a blank.
    Bytes spaced = table3({slot3("NAME", 'C', 10), slot3("NOTE", 'C', 11)}, repeat(bytes_of(" Ann       note       "), 20), 20);
    const RecordPlacement shifted = facts_from_bytes(with_inserted(spaced, 129 - 32 + 2 * 22 + 15, Bytes{'x'})).placement;
    EXPECT_EQ(shifted.out_of_step_bytes, 1);
}

// A byte or two behind records that all line up: inserted bytes where the
// count is the whole records; where it counts more, what a cut left of the next.
TEST(Placement, AByteOrTwoLeftOfACutRecordWhereTheCountSaysMore)
{
    const Bytes table = table3(people_slots(), repeat(people_records(), 10), 20);
    struct Case {
        const char* label;
        Bytes table;
        bool certain;
        std::int64_t out_of_step_bytes;
    };
    for (const Case& c : {
             Case{"cut two bytes into record 13", cut(table, 129 + 12 * 22 + 2), true, 0},
             Case{"cut one byte into record 13", cut(table, 129 + 12 * 22 + 1), true, 0},
             Case{"two bytes behind as many records as counted", cut(with_byte(table, 4, 12), 129 + 12 * 22 + 2),
                  false, 2},
         }) {
        SCOPED_TRACE(c.label);
        const RecordPlacement placement = facts_from_bytes(c.table).placement;
        EXPECT_TRUE(placement.found);
        EXPECT_EQ(placement.certain, c.certain);
        EXPECT_EQ(placement.out_of_step_bytes, c.out_of_step_bytes);
        EXPECT_EQ(placement.walk.records, 12);
    }
}

// Long text fields, mostly blank, read whole at any step: records read back
// from the end of a cut table line up too, their numbers blank. They cast no
// doubt on a partial record where the records before it hold a number each;
// records moved by bytes lost inside the table hold theirs at the other step too.
TEST(Placement, TextThatLinesUpAtAnyStepLeavesACutCertain)
{
    Bytes records;
    for (int r = 0; r < 6; ++r) {
        char line[80];
        std::snprintf(line, sizeof line, " name %-55d%5d", r, 100 + r);
        records = records + bytes_of(line);
    }
    // Fewer than 8 records: too few to learn how the writer aligns its values.
    const Bytes table = table3({slot3("NOTE", 'C', 60), slot3("QTY", 'N', 5)}, records, 6);
    constexpr std::size_t START = 32 + 2 * 32 + 1;
    constexpr std::size_t SIZE = 66;
    struct Case {
        const char* label;
        Bytes table;
        bool certain;
        std::int64_t records;
    };
    Bytes lost = table;
    lost.erase(lost.begin() + START + 1 * SIZE + 20, lost.begin() + START + 1 * SIZE + 53);
    for (const Case& c : {
             Case{"last record cut", cut(table, START + 5 * SIZE + 33), true, 5},
             Case{"part of a record appended", cut(table, START + 6 * SIZE) + Bytes(33, ' '), true, 6},
             Case{"bytes lost inside", cut(lost, lost.size() - 1), false, 5},
         }) {
        SCOPED_TRACE(c.label);
        const RecordPlacement placement = facts_from_bytes(c.table).placement;
        EXPECT_TRUE(placement.found);
        EXPECT_FALSE(placement.ambiguous);
        EXPECT_EQ(placement.certain, c.certain);
        EXPECT_EQ(placement.walk.records, c.records);
        EXPECT_EQ(placement.walk.tail, RecordTail::partial);
    }
}

// A character field past 255 bytes (its decimals byte the high byte of its
// length): at the descriptors' narrow record size, the blanks of the text line
// up too. The stated sizes, which the wide count bears out, and a stated count
// of the whole records (or one more) tell the cut and the appended part.
TEST(Placement, TheStatedFactsTellAWideRecordBehindACut)
{
    Bytes records;
    for (int r = 0; r < 6; ++r) {
        char number[8];
        std::snprintf(number, sizeof number, "%4d", 9 * r);
        records = records + bytes_of(" name") + Bytes(296, ' ') + bytes_of(number);
    }
    constexpr std::size_t START = 32 + 2 * 32 + 1;
    constexpr std::size_t SIZE = 1 + 300 + 4;
    const Bytes table = with_bytes(table3({slot3("TEXT", 'C', 44, 1), slot3("N", 'N', 4)}, records, 6), 10,
                                   Bytes{SIZE % 256, SIZE / 256});
    struct Case {
        const char* label;
        Bytes table;
        std::int64_t records;
        bool certain;
    };
    for (const Case& c : {
             Case{"last record cut", cut(table, START + 5 * SIZE + SIZE / 2), 5, true},
             Case{"part of a record appended", cut(table, START + 6 * SIZE) + Bytes(SIZE / 2, ' '), 6, true},
             // A count that fits neither: nothing tells the layouts apart.
             Case{"the count off", with_byte(cut(table, START + 5 * SIZE + SIZE / 2), 4, 9), 5, false},
         }) {
        SCOPED_TRACE(c.label);
        const RecordPlacement placement = facts_from_bytes(c.table).placement;
        EXPECT_TRUE(placement.found);
        EXPECT_EQ(placement.ambiguous, !c.certain);
        EXPECT_EQ(placement.certain, c.certain);
        EXPECT_EQ(placement.walk.record_size, SIZE);
        EXPECT_EQ(placement.walk.records, c.records);
    }
}

// A marker where a deletion flag belongs: the records go on through it only
// where the count and the file's size both say so, and their values parse.
TEST(Placement, AMarkerWhereAFlagBelongsWhereTheCountAndSizeGoOn)
{
    const Bytes table = table3(people_slots(), repeat(people_records(), 10), 20);
    struct Case {
        const char* label;
        Bytes table;
        std::int64_t marker_flag_record;  // -1: the records end at the marker
        std::int64_t records;
    };
    for (const Case& c : {
             Case{"amid the records", with_byte(table, 129 + 3 * 22, 0x1A), 3, 20},
             Case{"the first record's", with_byte(table, 129, 0x1A), 0, 20},
             Case{"the last record's, a marker behind it", with_byte(table, 129 + 19 * 22, 0x1A), 19, 20},
             Case{"the last record's, nothing behind it", cut(with_byte(table, 129 + 19 * 22, 0x1A), 129 + 20 * 22),
                  -1, 19},
             Case{"a count that ends there", with_byte(with_byte(table, 129 + 3 * 22, 0x1A), 4, 3), -1, 3},
             Case{"bytes behind the records", with_byte(table + Bytes{'x'}, 129 + 3 * 22, 0x1A), -1, 3},
             Case{"values behind it that do not parse",
                  with_bytes(with_byte(table, 129 + 3 * 22, 0x1A), 129 + 5 * 22, Bytes(22, '?')), -1, 3},
         }) {
        SCOPED_TRACE(c.label);
        const RecordPlacement placement = facts_from_bytes(c.table).placement;
        EXPECT_EQ(placement.marker_flag_record, c.marker_flag_record);
        EXPECT_EQ(placement.walk.records, c.records);
    }
}

// A field's length one bit off makes the records a fraction of the stated
// size: where the few records there show no value, their blanks line up by
// chance as well, and neither layout is taken.
TEST(Placement, AFewRecordsAtAFractionOfTheStatedSizeShowNothing)
{
    const Bytes one_number = table3({slot3("ID", 'N', 5)}, bytes_of("     0"), 1);  // 65 + 6 + 1 bytes
    const RecordPlacement shifted = facts_from_bytes(with_byte(one_number, 32 + 16, 1)).placement;
    EXPECT_TRUE(shifted.found);
    EXPECT_TRUE(shifted.ambiguous);
    EXPECT_EQ(shifted.walk.records * shifted.walk.record_size + shifted.rival.walk.records * shifted.rival.walk.record_size,
              2 * 3 + 1 * 6);
    // Eight records at the descriptors' size are those records, their count and size garbled together.
    const Bytes numbers = table3({slot3("ID", 'N', 5)}, repeat(bytes_of("     1     2"), 4), 8);
    const RecordPlacement garbled =
        facts_from_bytes(with_bytes(numbers, 4, Bytes{4, 0, 0, 0, 65, 0, 12, 0})).placement;
    EXPECT_FALSE(garbled.ambiguous);
    EXPECT_EQ(garbled.walk.record_size, 6U);
    EXPECT_EQ(garbled.walk.records, 8);
}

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
