/*
 * Pins the byte layout of the two table header forms, II and III/IV, with literal sizes, offsets
 * and bytes. The tests go from the version byte that selects a layout, through the sizes that
 * follow from it, to reading the intro and the field slots, and end with building an intro. Most
 * calls take the layout as an argument, so the same question is put to both forms and the answers
 * differ. Each test makes its own bytes, and no state passes between them.
 */
#include "table_layout.h"

#include <gtest/gtest.h>

#include "table_fixture.h"

namespace tabkit {
namespace {

using test::Bytes;
using test::operator+;

// Copies a fixed prefix.size() bytes whatever the length of the input, so the caller must pass at
// least that many.
HeaderPrefix prefix_of(const Bytes& bytes)
{
    HeaderPrefix prefix{};
    std::copy_n(bytes.begin(), prefix.size(), prefix.begin());
    return prefix;
}

// Version 2 alone selects II; the other values tried, 0 and 255 among them, fall to III/IV. The
// loop variable is an int so that a failure prints a number and not a character.
TEST(TableLayout, VersionByteSelectsLayout)
{
    EXPECT_EQ(layout_from_version(2), TableLayout::II);
    for (const int version : {0, 1, 3, 0x83, 0x8B, 255}) {
        EXPECT_EQ(layout_from_version(static_cast<std::uint8_t>(version)), TableLayout::III_IV)
            << version;
    }
    EXPECT_EQ(version_for_layout(TableLayout::II), 2);
    EXPECT_EQ(version_for_layout(TableLayout::III_IV), 3);
}

TEST(TableLayout, SizesPerLayout)
{
    EXPECT_EQ(intro_size(TableLayout::II), 8U);
    EXPECT_EQ(intro_size(TableLayout::III_IV), 32U);
    EXPECT_EQ(slot_size(TableLayout::II), 16U);
    EXPECT_EQ(slot_size(TableLayout::III_IV), 32U);
    // 8 bytes of intro, 32 slots of 16 bytes and one closing byte: 8 + 512 + 1 = 521.
    EXPECT_EQ(II_HEADER_SIZE, 521);
    EXPECT_EQ(II_SLOT_COUNT, 32);
    EXPECT_EQ(HEADER_TERMINATOR, 0x0D);
    EXPECT_EQ(EOF_MARKER, 0x1A);
}

// A II header keeps its size however many slots are used. A III/IV header grows with them, 32 + 32
// * n + 1, so 3 slots give 129; 2046 is the last count whose size fits 16 bits.
TEST(TableLayout, HeaderSizeForSlots)
{
    for (const int slots : {0, 31, 32}) {
        EXPECT_EQ(header_size_for(TableLayout::II, static_cast<std::uint16_t>(slots)), 521) << slots;
    }
    EXPECT_EQ(header_size_for(TableLayout::III_IV, 0), 33);
    EXPECT_EQ(header_size_for(TableLayout::III_IV, 1), 65);
    EXPECT_EQ(header_size_for(TableLayout::III_IV, 3), 129);
    EXPECT_EQ(header_size_for(TableLayout::III_IV, 2046), 65505);
}

TEST(TableLayout, LittleEndianHelpers)
{
    // The low byte comes first: 0x41 + 0x02 * 256 = 577.
    EXPECT_EQ(read_le16(0x41, 0x02), 577);
    EXPECT_EQ(read_le16(0xFF, 0xFF), 65535);
    std::array<std::uint8_t, 2> bytes{};
    write_le16(521, bytes);
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 2>{0x09, 0x02}));
    write_le16(65535, bytes);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 2>{0xFF, 0xFF}));
}

TEST(TableLayout, IntroSizesFromPrefix)
{
    // A II table's bytes 8-9 belong to slot 0 and never give the header size.
    Bytes two = test::intro2(5, 300) + test::slot2("ZZ", 'C', 9);
    // These two bytes would read as 577 if the III/IV offset were used on a II table.
    two[8] = 0x41;
    two[9] = 0x02;
    EXPECT_EQ(intro_header_size(TableLayout::II, prefix_of(two)), 521);
    EXPECT_EQ(intro_record_size(TableLayout::II, prefix_of(two)), 300);

    const Bytes three = test::intro3(5, 0x0241, 0x012C);
    EXPECT_EQ(intro_header_size(TableLayout::III_IV, prefix_of(three)), 577);
    EXPECT_EQ(intro_record_size(TableLayout::III_IV, prefix_of(three)), 300);

    // Zero sizes come back as they stand, so a caller can tell a wiped intro from a stated size.
    const Bytes zero = test::intro3(0, 0, 0);
    EXPECT_EQ(intro_header_size(TableLayout::III_IV, prefix_of(zero)), 0);
    EXPECT_EQ(intro_record_size(TableLayout::III_IV, prefix_of(zero)), 0);
}

TEST(TableLayout, RecordCountField)
{
    EXPECT_EQ(record_count_field(TableLayout::II).offset, 1U);
    EXPECT_EQ(record_count_field(TableLayout::II).width, 2U);
    EXPECT_EQ(record_count_field(TableLayout::III_IV).offset, 4U);
    EXPECT_EQ(record_count_field(TableLayout::III_IV).width, 4U);
}

// The steps work on one slot and build on each other, so their order matters.
TEST(TableLayout, BlankAndTerminatedSlots)
{
    Bytes slot = test::slot3("NAME", 'C', 10);
    EXPECT_FALSE(is_blank_slot(slot));
    EXPECT_TRUE(name_field_terminated(slot));
    slot[0] = ' ';
    EXPECT_FALSE(is_blank_slot(slot));
    slot[0] = 0x0D;  // the terminator makes a slot blank whatever follows
    EXPECT_TRUE(is_blank_slot(slot));
    slot[0] = 0x00;
    EXPECT_TRUE(is_blank_slot(slot));
    EXPECT_EQ(field_name(TableLayout::III_IV, slot), "");
    // Byte 10 is the last of the name field. Byte 0 is still NUL here, yet the name counts as
    // unterminated: an earlier NUL does not make up for a last byte that is not one.
    slot[10] = 'X';
    EXPECT_FALSE(name_field_terminated(slot));
}

// Length and decimals sit at different offsets in the two forms, so those calls need the layout.
// The type character is at byte 11 in both, and field_type does without it.
TEST(TableLayout, SlotAccessorsPerLayout)
{
    const Bytes three = test::slot3("PRICE", 'N', 12, 2);
    EXPECT_EQ(field_name(TableLayout::III_IV, three), "PRICE");
    EXPECT_EQ(field_type(three), 'N');
    EXPECT_EQ(field_length(TableLayout::III_IV, three), 12);
    EXPECT_EQ(field_decimals(TableLayout::III_IV, three), 2);

    const Bytes two = test::slot2("PRICE", 'N', 12, 2);
    EXPECT_EQ(field_name(TableLayout::II, two), "PRICE");
    EXPECT_EQ(field_type(two), 'N');
    EXPECT_EQ(field_length(TableLayout::II, two), 12);
    EXPECT_EQ(field_decimals(TableLayout::II, two), 2);
}

TEST(TableLayout, UnterminatedNameRunsToFirstNulInsideSlot)
{
    Bytes three = test::slot3("ABCDEFGHIJK", 'C', 0x41);  // 11 letters fill the name field
    // With no NUL in the name field, the name runs on into the type character at byte 11 and stops
    // at the NUL behind it. A slot without any NUL gives all its 32 bytes.
    EXPECT_EQ(field_name(TableLayout::III_IV, three), "ABCDEFGHIJKC");
    three.assign(32, 'x');
    EXPECT_EQ(field_name(TableLayout::III_IV, three), std::string(32, 'x'));

    // A longer buffer never lends its bytes to a II name.
    const Bytes two = Bytes(16, 'y') + Bytes(16, 'z');
    EXPECT_EQ(field_name(TableLayout::II, two), std::string(16, 'y'));
}

TEST(TableLayout, BuildIntroWritesFixedBytes)
{
    HeaderIntro intro{};
    // The 0xEE filling shows up in the comparison wherever build_intro leaves a byte unwritten.
    // For II this covers the bytes behind its 8-byte intro too, which must come out as zero.
    intro.fill(0xEE);
    build_intro(TableLayout::III_IV, TableDate{89, 12, 25}, 129, 22, intro);
    const std::array<std::uint8_t, 32> three{0x03, 0x59, 0x0C, 0x19, 0, 0, 0, 0, 0x81, 0x00, 0x16};
    EXPECT_EQ(intro, three);

    intro.fill(0xEE);
    build_intro(TableLayout::II, TableDate{89, 12, 25}, 521, 300, intro);
    // II puts the date at bytes 3 to 5 as month, day, year, where III/IV has year, month, day from
    // byte 1. The record size 300 is 0x012C, low byte first. Both forms start with a record count
    // of zero.
    const std::array<std::uint8_t, 32> two{0x02, 0x00, 0x00, 0x0C, 0x19, 0x59, 0x2C, 0x01};
    EXPECT_EQ(intro, two);
}

}  // namespace
}  // namespace tabkit
