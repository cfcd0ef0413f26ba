// The undo file's bytes: what a record encodes to, and every way a file that
// is not a whole undo file is refused.
#include <gtest/gtest.h>

#include "table_fixture.h"
#include "table_kinds_fixture.h"
#include "undo_file.h"

namespace tabkit::test {
namespace {

// A count overwritten and a partial record removed, then a marker appended;
// in the first format, as older rescues wrote it.
UndoRecord small_record()
{
    UndoRecord record;
    record.format = 1;
    record.original_size = 160;
    record.rescued_size = 152;
    record.changes = {Change{4, {0, 0}, {2, 0}, "count", {}}, Change{151, bytes_of("abcdefghi"), {}, "cut", {}},
                      Change{151, {}, {0x1A}, "marker", {}}};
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

// A rescue that mends the memo file beside the table and one that makes it:
// the table's part as before, then each file by its name, whether it was
// made, its sizes and its changes.
TEST(UndoFile, KeepsTheFilesBesideTheTableInTheSecondFormat)
{
    UndoRecord record = small_record();
    record.format = 2;
    record.companions = {CompanionUndo{"T.DBT", false, 2238, 2238, {Change{0, {2, 0, 0, 0}, {5, 0, 0, 0}, "", {}}}},
                         CompanionUndo{"N.FPT", true, 0, 3, {Change{0, {}, {7, 8, 9}, "", {}}}}};
    const Bytes first_format = encode_undo(small_record());
    const Bytes table_part(first_format.begin() + 22, first_format.end() - 4);
    const Bytes expected =
        bytes_of("tabrescue undo file 2\n") + table_part + Bytes{2, 0, 0, 0} +
        Bytes{5, 0, 0, 0} + bytes_of("T.DBT") + Bytes{0} + Bytes{0xBE, 8, 0, 0, 0, 0, 0, 0} +
        Bytes{0xBE, 8, 0, 0, 0, 0, 0, 0} + Bytes{1, 0, 0, 0} + Bytes{0, 0, 0, 0, 0, 0, 0, 0} + Bytes{4, 0, 0, 0, 2, 0, 0, 0} +
        Bytes{4, 0, 0, 0, 5, 0, 0, 0} +
        Bytes{5, 0, 0, 0} + bytes_of("N.FPT") + Bytes{1} + Bytes(8, 0) + Bytes{3, 0, 0, 0, 0, 0, 0, 0} +
        Bytes{1, 0, 0, 0} + Bytes(8, 0) + Bytes{0, 0, 0, 0} + Bytes{3, 0, 0, 0, 7, 8, 9};
    const Bytes encoded = encode_undo(record);
    ASSERT_EQ(encoded.size(), expected.size() + 4);
    EXPECT_BYTES_EQ(Bytes(encoded.begin(), encoded.end() - 4), expected);

    UndoRecord decoded;
    ASSERT_TRUE(decode_undo(encoded, decoded));
    EXPECT_EQ(decoded.changes.size(), 3U);
    ASSERT_EQ(decoded.companions.size(), 2U);
    EXPECT_EQ(decoded.companions[0].name, "T.DBT");
    EXPECT_FALSE(decoded.companions[0].made);
    EXPECT_EQ(decoded.companions[0].original_size, 2238);
    EXPECT_EQ(decoded.companions[0].changes[0].new_bytes, (Bytes{5, 0, 0, 0}));
    EXPECT_EQ(decoded.companions[1].name, "N.FPT");
    EXPECT_TRUE(decoded.companions[1].made);
    EXPECT_EQ(decoded.companions[1].rescued_size, 3);
    EXPECT_EQ(decoded.companions[1].changes[0].new_bytes, (Bytes{7, 8, 9}));
    for (std::size_t at = 0; at < encoded.size(); ++at) {
        EXPECT_FALSE(decode_undo(with_byte(encoded, at, static_cast<std::uint8_t>(encoded[at] ^ 0x10)), decoded))
            << "byte " << at << " changed";
    }
}

// What a rescue writes now: the checksums of every file before and after
// behind its sizes, and the count of the files beside it even where none.
TEST(UndoFile, KeepsTheChecksumsOfEveryFileInTheThirdFormat)
{
    UndoRecord record = small_record();
    record.format = UNDO_FORMAT;
    record.sums = FileSums{0x0102030405060708ULL, 0x1112131415161718ULL};
    const Bytes first_format = encode_undo(small_record());
    const Bytes changes(first_format.begin() + 22 + 16, first_format.end() - 4);
    const Bytes sums = Bytes{8, 7, 6, 5, 4, 3, 2, 1} + Bytes{0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11};
    const Bytes sizes = Bytes{160, 0, 0, 0, 0, 0, 0, 0} + Bytes{152, 0, 0, 0, 0, 0, 0, 0};
    const Bytes alone = bytes_of("tabrescue undo file 3\n") + sizes + sums + changes + Bytes{0, 0, 0, 0};
    Bytes encoded = encode_undo(record);
    ASSERT_EQ(encoded.size(), alone.size() + 4);
    EXPECT_BYTES_EQ(Bytes(encoded.begin(), encoded.end() - 4), alone);

    record.companions = {CompanionUndo{"T.DBT", false, 512, 512, {Change{0, {2}, {5}, "", {}}}, FileSums{9, 10}}};
    const Bytes with_memo = bytes_of("tabrescue undo file 3\n") + sizes + sums + changes + Bytes{1, 0, 0, 0} +
                            Bytes{5, 0, 0, 0} + bytes_of("T.DBT") + Bytes{0} + Bytes{0, 2, 0, 0, 0, 0, 0, 0} +
                            Bytes{0, 2, 0, 0, 0, 0, 0, 0} + Bytes{9, 0, 0, 0, 0, 0, 0, 0} +
                            Bytes{10, 0, 0, 0, 0, 0, 0, 0} + Bytes{1, 0, 0, 0} + Bytes(8, 0) + Bytes{1, 0, 0, 0, 2} +
                            Bytes{1, 0, 0, 0, 5};
    encoded = encode_undo(record);
    ASSERT_EQ(encoded.size(), with_memo.size() + 4);
    EXPECT_BYTES_EQ(Bytes(encoded.begin(), encoded.end() - 4), with_memo);

    UndoRecord decoded;
    ASSERT_TRUE(decode_undo(encoded, decoded));
    EXPECT_EQ(decoded.format, 3);
    EXPECT_EQ(decoded.sums.before, 0x0102030405060708ULL);
    EXPECT_EQ(decoded.sums.after, 0x1112131415161718ULL);
    ASSERT_EQ(decoded.companions.size(), 1U);
    EXPECT_EQ(decoded.companions[0].sums.before, 9U);
    EXPECT_EQ(decoded.companions[0].sums.after, 10U);
    for (std::size_t at = 0; at < encoded.size(); ++at) {
        EXPECT_FALSE(decode_undo(with_byte(encoded, at, static_cast<std::uint8_t>(encoded[at] ^ 0x10)), decoded))
            << "byte " << at << " changed";
    }
}

// An undo removes a file it made: the name it keeps is one beside the table,
// and an undo file that holds a path or no name at all is refused whole.
TEST(UndoFile, RefusesACompanionNamedByAPath)
{
    for (const char* name : {"../T.DBT", "data/T.DBT", "data\\T.DBT", "", ".", ".."}) {
        SCOPED_TRACE(name);
        UndoRecord record = small_record();
        record.format = UNDO_FORMAT;
        record.companions = {CompanionUndo{name, true, 0, 3, {Change{0, {}, {7, 8, 9}, "", {}}}}};
        UndoRecord decoded;
        EXPECT_FALSE(decode_undo(encode_undo(record), decoded));
    }
}

// Undo files on users' disks hold the first format: its files still read.
TEST(UndoFile, AnUndoFileOfTheFirstFormatStillReads)
{
    const Bytes old_file = encode_undo(small_record());
    EXPECT_BYTES_EQ(Bytes(old_file.begin(), old_file.begin() + 22), bytes_of("tabrescue undo file 1\n"));
    UndoRecord decoded;
    ASSERT_TRUE(decode_undo(old_file, decoded));
    EXPECT_EQ(decoded.changes.size(), 3U);
    EXPECT_TRUE(decoded.companions.empty());
    EXPECT_EQ(decoded.format, 1);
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
