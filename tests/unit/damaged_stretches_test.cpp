// The damaged-stretch walk on the cases its search finds hardest: the edges of
// a stretch, records coming back in step behind an inserted or a lost byte, a
// stretch that runs to the very end, and bytes where no place reads whole.
// The expected walks are those of the byte-by-byte search the walk had before
// it skipped places without flags, which gave the same on every case here.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "damaged_stretches.h"
#include "facts_from_bytes.h"
#include "table_facts.h"
#include "table_fixture.h"
#include "table_source.h"

namespace tabkit::test {
namespace {

constexpr std::uint32_t RECORDS = 60;

Bytes record(std::uint32_t r)
{
    char text[64];
    std::snprintf(text, sizeof text, " NAME%-6u%8u2025110%uT", r, r * 37 % 100000, r % 9 + 1);
    return bytes_of(text);
}

Bytes records()
{
    Bytes all;
    for (std::uint32_t r = 0; r < RECORDS; ++r) {
        all = all + record(r);
    }
    return all;
}

// Records whose names fill their field in the first and last records, as
// they do in many real tables, and not in records 20 to 29: those read odd,
// and are the table's own.
Bytes odd_records()
{
    Bytes all;
    for (std::uint32_t r = 0; r < RECORDS; ++r) {
        char text[64];
        std::snprintf(text, sizeof text, r >= 20 && r < 30 ? " N%-9u%8u2025110%uT" : " NAME%06u%8u2025110%uT", r,
                      r * 37 % 100000, r % 9 + 1);
        all = all + bytes_of(text);
    }
    return all;
}

Bytes table(const Bytes& body)
{
    return table3({slot3("NAME", 'C', 10), slot3("AMOUNT", 'N', 8), slot3("SINCE", 'D', 8), slot3("OPEN", 'L', 1)},
                  body, RECORDS);
}

constexpr std::int64_t HEADER = 32 + 4 * 32 + 1;
constexpr std::int64_t SIZE = 28;

std::int64_t at_record(std::int64_t r, std::int64_t byte = 0)
{
    return HEADER + r * SIZE + byte;
}

Bytes inserted(Bytes bytes, std::int64_t at, const Bytes& more)
{
    bytes.insert(bytes.begin() + at, more.begin(), more.end());
    return bytes;
}

Bytes removed(Bytes bytes, std::int64_t at, std::int64_t count)
{
    bytes.erase(bytes.begin() + at, bytes.begin() + at + count);
    return bytes;
}

Bytes overwritten(Bytes bytes, std::int64_t at, std::int64_t count, std::uint8_t (*byte)(std::int64_t))
{
    for (std::int64_t k = 0; k < count && at + k < static_cast<std::int64_t>(bytes.size()); ++k) {
        bytes[static_cast<std::size_t>(at + k)] = byte(k);
    }
    return bytes;
}

std::uint8_t noise(std::int64_t k)
{
    return static_cast<std::uint8_t>((k * 1103515245 + 12345) >> 7);
}

std::uint8_t zero(std::int64_t)
{
    return 0;
}

std::uint8_t letter(std::int64_t k)
{
    return static_cast<std::uint8_t>('A' + k % 26);
}

// Letters in every record's number from `from` on.
Bytes letters_from(Bytes bytes, std::int64_t from)
{
    for (std::int64_t r = from; r < RECORDS; ++r) {
        bytes = overwritten(bytes, at_record(r, 11), 8, letter);
    }
    return bytes;
}

// The walk, as one line: each kept run (offset+count), each stretch
// (offset+length first/records, z zeros, e at the end, b and a the whole
// records before and after it), the totals and the marker.
std::string walk_line(const RecordStretches& found)
{
    std::string line;
    for (const KeptRun& run : found.kept) {
        // Appended piece by piece: g++ 12 at -O3 warns falsely on "literal" + std::string&&.
        line.append("k").append(std::to_string(run.offset)).append("+").append(std::to_string(run.count)).append(" ");
    }
    for (const Stretch& s : found.stretches) {
        line.append("s").append(std::to_string(s.offset)).append("+").append(std::to_string(s.length)).append(" ");
        line.append(std::to_string(s.first_record)).append("/").append(std::to_string(s.records));
        line.append(s.zeros ? "z" : "").append(s.at_end ? "e" : "").append(s.whole_before ? "b" : "");
        line.append(s.whole_after ? "a" : "").append(" ");
    }
    line += std::to_string(found.kept_records) + "/" + std::to_string(found.left_out_records) +
            (found.marker ? " m" : "") + (found.end_in_step_too ? " t" : "");
    return line;
}

struct WalkCase {
    const char* label;
    Bytes bytes;
    const char* walk;
};

class StretchWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(StretchWalk, FindsTheStretchesTheByteSearchFound)
{
    const Bytes& bytes = GetParam().bytes;
    const TableFacts facts = read_header_facts(bytes, static_cast<std::int64_t>(bytes.size()));
    FolderListing listing;
    TableSource source = test::source_over(bytes, listing);
    const RecordStretches found = find_stretches(source, HEADER, SIZE, facts.fields);
    const bool first_whole = first_record_whole(source, HEADER, SIZE, facts.fields);
    EXPECT_FALSE(failed(source.problem));
    EXPECT_EQ(walk_line(found), GetParam().walk);
    // A first record that does not read whole leaves out_of_step_inside nothing to find.
    EXPECT_EQ(first_whole, !found.kept.empty() && found.kept.front().offset == HEADER) << walk_line(found);
    if (!first_whole) {
        EXPECT_EQ(out_of_step_inside(found), -1);
    }
}

// A binary memo pointer holds blanks and NULs as any other byte: a blank
// first byte in one record of sixty is no damage.
TEST(StretchWalkBinary, LeavesNoRecordOutForTheBytesOfABinaryPointer)
{
    Bytes body;
    for (std::uint32_t r = 0; r < RECORDS; ++r) {
        char text[16];
        std::snprintf(text, sizeof text, " NAME%-6u", r);
        body = body + bytes_of(text) + Bytes{static_cast<std::uint8_t>(0x10 + r), 0x01, 0x00, 0x00};
    }
    const Bytes bytes = table3({slot3("NAME", 'C', 10), slot3("NOTE", 'M', 4)}, body, RECORDS);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
    const TableFacts facts = read_header_facts(bytes, static_cast<std::int64_t>(bytes.size()));
    TableSource source = file_source(file, "T.DBF", facts.file_size);
    const RecordStretches found = find_stretches(source, 32 + 2 * 32 + 1, 15, facts.fields);
    EXPECT_FALSE(failed(source.problem));
    std::fclose(file);
    EXPECT_EQ(walk_line(found), "k97+60 60/0 m");
}

const Bytes SOUND = table(records());

INSTANTIATE_TEST_SUITE_P(
    Cases, StretchWalk,
    ::testing::Values(
        WalkCase{"sound", SOUND,
                 "k161+60 60/0 m"},
        WalkCase{"byte_inserted_in_the_middle", inserted(SOUND, at_record(30, 5), {'X'}),
                 "k161+29 k1058+28 s973+85 29/3ba 57/3 m"},
        WalkCase{"byte_inserted_in_the_first_record", inserted(SOUND, at_record(0, 1), {'X'}),
                 "k218+58 s161+57 0/2a 58/2 m"},
        WalkCase{"byte_inserted_at_the_records_start", inserted(SOUND, at_record(0), {'X'}),
                 "k190+59 s161+29 0/1a 59/1 m"},
        WalkCase{"three_bytes_lost", removed(SOUND, at_record(20, 12), 3),
                 "k161+20 k746+39 s721+25 20/1 59/1 m"},
        WalkCase{"byte_inserted_three_records_before_the_end", inserted(SOUND, at_record(RECORDS - 3, 4), {'X'}),
                 "k161+56 k1814+1 s1729+85 56/3ba 57/3 m"},
        WalkCase{"byte_inserted_in_the_last_record", inserted(SOUND, at_record(RECORDS - 1, 4), {'X'}),
                 "k161+58 s1785+57 58/2eb 58/2 m"},
        WalkCase{"noise_across_records", overwritten(SOUND, at_record(25, 9), 100, noise),
                 "k161+24 k973+31 s833+140 24/5b 55/5 m"},
        WalkCase{"noise_at_the_records_start", overwritten(SOUND, at_record(0), 70, noise),
                 "k245+57 s161+84 0/3 57/3 m"},
        WalkCase{"zeros_to_the_end", overwritten(SOUND, at_record(40), 20 * SIZE, zero),
                 "k161+40 s1281+560 40/20ze 40/20 m"},
        WalkCase{"zeros_inside", overwritten(SOUND, at_record(10, 3), 5 * SIZE, zero),
                 "k161+9 k609+44 s413+196 9/7b 53/7 m"},
        WalkCase{"last_record_cut", removed(SOUND, at_record(RECORDS - 1, 10), 18),
                 "k161+59 s1813+10 59/1e 59/1 m"},
        WalkCase{"letters_from_record_ten", letters_from(SOUND, 10),
                 "k161+9 s413+1428 9/51eb 9/51 m"},
        WalkCase{"letters_in_every_record", letters_from(SOUND, 0),
                 "s161+1680 0/60e 0/60 m"},
        WalkCase{"names_short_in_the_middle", table(odd_records()),
                 "k161+60 60/0 m"},
        WalkCase{"names_short_and_a_byte_inserted_behind_them", inserted(table(odd_records()), at_record(40, 5), {'X'}),
                 "k161+39 k1338+18 s1253+85 39/3ba 57/3 m"},
        WalkCase{"names_short_and_a_byte_inserted_among_them", inserted(table(odd_records()), at_record(25, 5), {'X'}),
                 "k161+24 k918+33 s833+85 24/3ba 57/3 m"},
        WalkCase{"names_short_and_zeros_among_them", overwritten(table(odd_records()), at_record(24, 3), 2 * SIZE, zero),
                 "k161+23 k917+33 s805+112 23/4b 56/4 m"},
        WalkCase{"byte_inserted_in_the_header", inserted(SOUND, HEADER - 20, {'X'}),
                 "k190+59 s161+29 0/1a 59/1 m"},
        WalkCase{"names_short_then_zeros", overwritten(table(odd_records()), at_record(27, 3), 2 * SIZE, zero),
                 "k161+26 k1001+30 s889+112 26/4b 56/4 m"},
        WalkCase{"a_line_feed_behind_the_marker", SOUND + Bytes{0x0A},
                 "k161+60 s1841+2 60/1e 60/1"},
        // Zeros over more than one step of the search, as a sparse table's
        // hole: in step with the records, a byte off, and up to the end.
        WalkCase{"many_zeros_inside", inserted(SOUND, at_record(30), Bytes(7168 * SIZE, 0)),
                 "k161+30 k201705+30 s1001+200704 30/7168z 60/7168 m"},
        WalkCase{"many_zeros_a_byte_off", inserted(SOUND, at_record(30, 5), Bytes(5000 * SIZE + 1, 0)),
                 "k161+29 k141058+28 s973+140085 29/5003ba 57/5003 m"},
        WalkCase{"many_zeros_to_the_end", inserted(SOUND, at_record(RECORDS), Bytes(150000, 0)),
                 "k161+60 s1841+150000 60/5357ze 60/5357 m"},
        WalkCase{"letters_then_a_byte_inserted", inserted(letters_from(SOUND, 50), at_record(20, 2), {'X'}),
                 "k161+19 k778+27 s693+85 19/3ba s1534+308 49/11eb 46/14 m"}),
    LabelName{});

// How many bytes a stretch gained or lost: the remainder of its length by the
// record size alone says 12 for 40 inserted bytes and "6 inserted" for 50
// lost ones; the stated count and the table's size tell the number where
// they can, and where the count is stale, the table cut or no whole record
// stands before the stretch they cannot.
struct WordsCase {
    const char* label;
    Bytes bytes;
    const char* words;
};

Bytes with_count(Bytes bytes, std::uint32_t count)
{
    for (int k = 0; k < 4; ++k) {
        bytes[4 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(count >> (8 * k));
    }
    return bytes;
}

Bytes without_marker(Bytes bytes)
{
    bytes.pop_back();
    return bytes;
}

class StretchWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(StretchWords, SayTheBytesTheCountTells)
{
    const Bytes& bytes = GetParam().bytes;
    const TableFacts facts = read_header_facts(bytes, static_cast<std::int64_t>(bytes.size()));
    FolderListing listing;
    TableSource source = test::source_over(bytes, listing);
    const RecordStretches found = find_stretches(source, HEADER, SIZE, facts.fields, facts.intro.record_count);
    ASSERT_EQ(found.stretches.size(), 1U) << walk_line(found);
    EXPECT_EQ(stretch_words(found.stretches.front(), SIZE), GetParam().words);
}

const Bytes FORTY(40, 'Q');

INSTANTIATE_TEST_SUITE_P(
    Cases, StretchWords,
    ::testing::Values(
        WordsCase{"forty_inserted", inserted(SOUND, at_record(30, 5), FORTY),
                  "bytes that fit no record: 40 bytes inserted"},
        WordsCase{"a_hundred_inserted", inserted(SOUND, at_record(30, 5), Bytes(100, 'Q')),
                  "bytes that fit no record: 100 bytes inserted"},
        WordsCase{"fifty_lost", removed(SOUND, at_record(20, 12), 50),
                  "bytes that fit no record: 50 bytes lost"},
        WordsCase{"one_byte_inserted", inserted(SOUND, at_record(30, 5), {'X'}),
                  "bytes that fit no record: 1 byte inserted"},
        WordsCase{"forty_inserted_count_stale", with_count(inserted(SOUND, at_record(30, 5), FORTY), RECORDS - 10),
                  "bytes that fit no record: 12 bytes inserted"},
        WordsCase{"forty_inserted_no_count", with_count(inserted(SOUND, at_record(30, 5), FORTY), 0),
                  "bytes that fit no record: 12 bytes inserted"},
        WordsCase{"forty_inserted_in_the_first_record", inserted(SOUND, at_record(0, 5), FORTY),
                  "bytes that fit no record: 12 bytes inserted"},
        WordsCase{"fifty_lost_in_a_cut_table", without_marker(removed(SOUND, at_record(20, 12), 50)),
                  "bytes that fit no record: 6 bytes inserted"},
        WordsCase{"fifty_lost_count_stale", with_count(removed(SOUND, at_record(20, 12), 50), RECORDS + 20),
                  "bytes that fit no record: 6 bytes inserted"}),
    LabelName{});

}  // namespace
}  // namespace tabkit::test
