// The undo file's bytes: what a record encodes to, and every way a file that
// is not a whole undo file is refused.
#include <gtest/gtest.h>

#include "table_fixture.h"
#include "table_kinds_fixture.h"
#include "undo_file.h"

namespace tabkit::test {
namespace {

// A count overwritten and a partial record removed, then a marker appended.
UndoRecord small_record()
{
    UndoRecord record;
    record.original_size = 160;
    record.rescued_size = 152;
    record.changes = {Change{4, {0, 0}, {2, 0}, "count"}, Change{151, bytes_of("abcdefghi"), {}, "cut"},
                      Change{151, {}, {0x1A}, "marker"}};
    return record;
}

TEST(UndoFile, EncodesEveryChangeBehindALineOfText)
{
    const Bytes expected =
        bytes_of("tabrescue undo file 1\n") + Bytes{160, 0, 0, 0, 0, 0, 0, 0} + Bytes{152, 0, 0, 0, 0, 0, 0, 0} +
        Bytes{3, 0, 0, 0} +
        Bytes{4, 0, 0, 0, 0, 0, 0, 0} + Bytes{2, 0, 0, 0, 0, 0} + Bytes{2, 0, 0, 0, 2, 0} +
        Bytes{151, 0, 0, 0, 0, 0, 0, 0} + Bytes{9, 0, 0, 0} + bytes_of("abcdefghi") + Bytes{0, 0, 0, 0} +
        Bytes{151, 0, 0, 0, 0, 0, 0, 0} + Bytes{0, 0, 0, 0} + Bytes{1, 0, 0, 0, 0x1A};
    const Bytes encoded = encode_undo(small_record());
    ASSERT_EQ(encoded.size(), expected.size() + 4);
    EXPECT_BYTES_EQ(Bytes(encoded.begin(), encoded.end() - 4), expected);

    UndoRecord decoded;
    ASSERT_TRUE(decode_undo(encoded, decoded));
    EXPECT_EQ(decoded.original_size, 160);
    EXPECT_EQ(decoded.rescued_size, 152);
    ASSERT_EQ(decoded.changes.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(decoded.changes[i].offset, small_record().changes[i].offset);
        EXPECT_EQ(decoded.changes[i].old_bytes, small_record().changes[i].old_bytes);
        EXPECT_EQ(decoded.changes[i].new_bytes, small_record().changes[i].new_bytes);
        EXPECT_EQ(decoded.changes[i].reason, "");  // reasons are not kept
    }
}

TEST(UndoFile, RefusesWhatIsNoWholeUndoFile)
{
    const Bytes good = encode_undo(small_record());
    UndoRecord record;
    EXPECT_FALSE(decode_undo(cut(good, good.size() - 1), record)) << "cut short";
    EXPECT_FALSE(decode_undo(good + Bytes{0}, record)) << "a byte too many";
    EXPECT_FALSE(decode_undo(Bytes{}, record)) << "empty";
    EXPECT_FALSE(decode_undo(with_byte(good, 0, 'T'), record)) << "another first line";
    for (std::size_t at = 0; at < good.size(); ++at) {
        EXPECT_FALSE(decode_undo(with_byte(good, at, static_cast<std::uint8_t>(good[at] ^ 0x10)), record))
            << "byte " << at << " changed";
    }
}

TEST(UndoFile, NameIsTheTablesWithUndoAdded)
{
    EXPECT_EQ(undo_name("ORDERS.DBF"), "ORDERS.DBF.undo");
    EXPECT_EQ(undo_name("data/my table.dbf"), "data/my table.dbf.undo");
}

// The command quoted for the shell, the file named as it is.
TEST(UndoFile, WaysOutNameTheCommandAndTheFile)
{
    EXPECT_EQ(undo_ways_out("ORDERS.DBF"),
              "tabrescue --undo ORDERS.DBF takes the rescue back; removing ORDERS.DBF.undo keeps it");
    EXPECT_EQ(undo_ways_out("my table.dbf"),
              "tabrescue --undo 'my table.dbf' takes the rescue back; removing my table.dbf.undo keeps it");
}

}  // namespace
}  // namespace tabkit::test
