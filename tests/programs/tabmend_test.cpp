// tabmend run end to end: both streams, exit status and every byte of both files.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"
#include "table_fixture.h"

namespace tabkit::test {
namespace {

// Runs tabmend as a separate program on tables built in memory and compares exit status, both
// output streams and the resulting file bytes with exact expectations. Typically a test writes a
// good table, whose header is the donor, and a bad one with a wrecked header, then calls mend().
// For a successful run the expected output comes from summary() and the expected file from
// mended(); for a refused or failed run, the progress lines printed so far show the stage that was
// reached. Sizes in the GiB range use sparse files, of which just the total size and the first
// bytes are checked.
const std::string READING = "\tReading clean header ....\n";
const std::string SETTING = "\tSetting record count ....\n";
// The blank before the newline is part of the expected output; streams are compared whole, so
// trimming it breaks the tests of successful runs.
const std::string WRITING = "\tWriting clean header .... \n";
const std::string TOO_LOW = "WARNING - Number of records may be set too low\n";
const std::string TOO_HIGH = "WARNING - Number of records may be set too high\n";
// Expected for a dBASE II table whose file size is a multiple of 512, behind the too-low or
// too-high warning if there is one. The 3 GiB III/IV case is also a multiple of 512 and expects no
// such warning.
const std::string II_512 = "WARNING - Estimate of dBASE II records may be set too high\n";

// Builds the whole standard output of a successful run, progress lines included. Count and
// estimate come in as text, so a case can state exactly what is printed, even a figure such as
// 4294967293 that stands for a negative result.
std::string summary(const std::string& name, const std::string& type, const std::string& size,
                    unsigned header_size, unsigned record_size, const std::string& count,
                    const std::string& estimate)
{
    return READING + SETTING + WRITING + "\n\tFixed file name: " + name +
           "\n\t           type: " + type + "\n\t           size: " + size +
           "\n\t    header size: " + std::to_string(header_size) +
           "\n\t    record size: " + std::to_string(record_size) +
           "\n\t   # of records: " + count + "\n\t       estimate: " + estimate + "\n";
}

// A sound dBASE III/IV table with no records: header size 162 (one pad byte
// behind the terminator), record size 20.
Bytes good_iii()
{
    // The sizes add up as 32 + 4 * 32 + 2 = 162 for the header and 1 + 8 + 5 + 1 + 5 = 20 for the
    // record, the 1 being the deletion flag. The last byte, 0x1A, lies behind the header, so the
    // table is 163 bytes long. Adding a field means changing both numbers here and wherever the
    // tests repeat 162 and 20.
    return intro3(0, 162, 20) + slot3("NAME", 'C', 8) + slot3("QTY", 'N', 5) +
           slot3("OK", 'L', 1) + slot3("CODE", 'C', 5) + Bytes{0x0D, 0x00, 0x1A};
}

// Takes its own copy, so the caller's table stays whole. A count above the size would append zero
// bytes instead of cutting.
Bytes first_bytes(Bytes bytes, std::size_t count)
{
    bytes.resize(count);
    return bytes;
}

// A sound dBASE II table: 32 slots, record size 30.
Bytes good_ii()
{
    Bytes slots = slot2("NAME", 'C', 20) + slot2("PRICE", 'N', 9, 2);
    // Two slots are in use and 30 blank ones fill the fixed array of 32. The header is therefore 8
    // + 32 * 16 + 1 = 521 bytes however many fields there are, and the record is 1 + 20 + 9 = 30.
    slots = slots + repeat(Bytes(16, 0), 30);
    return intro2(0, 30) + slots + Bytes{0x0D, 0x1A};
}

// A bad file: a wrecked header of `header_size` bytes, then whole records and an EOF marker,
// cut or padded to exactly `size` bytes.
Bytes bad_file(std::size_t header_size, std::size_t record_size, std::size_t size)
{
    // The 0xEE filler differs from the bytes of the good headers at the places that matter, so a
    // header that was not replaced, or only in part, shows up in the comparison.
    Bytes bytes(header_size, 0xEE);
    for (std::size_t i = 0; bytes.size() < size; ++i) {
        // The index counts from the end of the header, so a blank deletion flag falls on each
        // record start. The letters cycle by 26, out of step with record sizes 20 and 30, so
        // neighbouring records differ and shifted data would be noticed.
        bytes.push_back(static_cast<std::uint8_t>(i % record_size == 0 ? ' ' : 'a' + i % 26));
    }
    // Matters where the size is below the header size: the loop has then added nothing, and this
    // cuts the header itself, down to an empty file for size 0.
    bytes.resize(size);
    // Without this test, back() would be called on an empty vector for size 0, and a file that is
    // all header would lose its last header byte to the marker. Size 2163 gives 162 + 100 * 20 +
    // 1: a hundred records and the marker.
    if (size > header_size) {
        bytes.back() = 0x1A;
    }
    return bytes;
}

// What the bad file must hold afterwards: the good header with the count bytes,
// then every byte of the bad file behind it.
Bytes mended(const Bytes& good, std::size_t header_size, std::size_t count_at,
             const Bytes& count_bytes, const Bytes& bad)
{
    // The good table must hold at least header_size bytes, or the range runs past its end.
    Bytes expected(good.begin(), good.begin() + static_cast<long>(header_size));
    std::copy(count_bytes.begin(), count_bytes.end(), expected.begin() + static_cast<long>(count_at));
    // A bad file no longer than the header has nothing to keep, so the result is exactly the
    // header: a 100-byte bad file is expected to grow to 162 bytes.
    if (bad.size() > header_size) {
        expected.insert(expected.end(), bad.begin() + static_cast<long>(header_size), bad.end());
    }
    return expected;
}

class TabmendTest : public ScratchTest {
protected:
    RunResult mend(const std::vector<std::string>& arguments, const RunOptions& options = {})
    {
        // The program runs in the scratch directory, which is why the tests can pass bare names
        // such as BAD and GOOD.
        return run_program(tabmend_path(), arguments, dir(), options);
    }
};

TEST_F(TabmendTest, RepairsWithEstimateExactly)
{
    const Bytes good = good_iii();
    const Bytes bad = bad_file(162, 20, 2163);
    write("GOOD.DBF", good);
    write("BAD.DBF", bad);

    const RunResult run = mend({"BAD", "GOOD", "?"});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, MEND_BANNER);
    // Spelled out in full instead of calling summary(), so that a mistake in that helper cannot
    // hide a change of the output format.
    EXPECT_EQ(run.out,
              "\tReading clean header ....\n"
              "\tSetting record count ....\n"
              "\tWriting clean header .... \n"
              "\n"
              "\tFixed file name: BAD.DBF\n"
              "\t           type: dBASE III/IV\n"
              "\t           size: 2163\n"
              "\t    header size: 162\n"
              "\t    record size: 20\n"
              "\t   # of records: 100\n"
              "\t       estimate: 100\n");
    Bytes expected = good;
    expected.resize(162);
    // One byte is enough for 100 (0x64): the other three count bytes are already zero in the good
    // header.
    expected[4] = 0x64;
    expected.insert(expected.end(), bad.begin() + 162, bad.end());
    EXPECT_BYTES_EQ(read("BAD.DBF"), expected);
    EXPECT_BYTES_EQ(read("GOOD.DBF"), good);
}

struct CountCase {
    const char* label;
    bool layout_ii;
    std::size_t bad_size;
    // A leading question mark asks for the estimate, whatever follows it, as "?x" shows. Otherwise
    // the leading digits count, so "5?" and "12abc" give 5 and 12, and text without digits gives
    // 0.
    std::string count_argument;
    // Low byte first, four bytes for III/IV and two for dBASE II. The length has to match the
    // field, since mended() overwrites just as many bytes as are given.
    Bytes count_bytes;
    std::string count_shown;
    std::string estimate_shown;
    std::string warnings;  // after the banner, in order
};

class TabmendCounts : public TabmendTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(TabmendCounts, StoresCountWarnsAndSummarises)
{
    const CountCase& c = GetParam();
    const Bytes good = c.layout_ii ? good_ii() : good_iii();
    // These two pairs must agree with what good_iii() and good_ii() build; nothing derives them
    // from the tables.
    const std::size_t header_size = c.layout_ii ? 521 : 162;
    const std::size_t record_size = c.layout_ii ? 30 : 20;
    const Bytes bad = bad_file(header_size, record_size, c.bad_size);
    write("GOOD.DBF", good);
    write("BAD.DBF", bad);

    const RunResult run = mend({"BAD", "GOOD", c.count_argument});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, MEND_BANNER + c.warnings);
    EXPECT_EQ(run.out, summary("BAD.DBF", c.layout_ii ? "dBASE II" : "dBASE III/IV",
                               std::to_string(c.bad_size), static_cast<unsigned>(header_size),
                               static_cast<unsigned>(record_size), c.count_shown,
                               c.estimate_shown));
    // The count lies at offset 4 in a III/IV header and at offset 1 in a dBASE II header.
    EXPECT_BYTES_EQ(read("BAD.DBF"),
              mended(good, header_size, c.layout_ii ? 1 : 4, c.count_bytes, bad));
    EXPECT_BYTES_EQ(read("GOOD.DBF"), good);
}

// The estimate is (file size - header size) / record size, with the remainder dropped: sizes 181
// and 182 lie 19 and 20 bytes past the header and give 0 and 1, and for dBASE II (1024 - 521) / 30
// gives 16. With 100 bytes, -62 / 20 is -3, printed as the unsigned 32-bit number 4294967293. The
// count 4294967296 is 2^32 and keeps only its low 32 bits, 0.
INSTANTIATE_TEST_SUITE_P(
    Counts, TabmendCounts,
    ::testing::Values(
        CountCase{"given_equal", false, 2163, "100", {0x64, 0, 0, 0}, "100", "100", ""},
        CountCase{"question_mark_prefix", false, 2163, "?x", {0x64, 0, 0, 0}, "100", "100", ""},
        CountCase{"too_high", false, 2163, "150", {0x96, 0, 0, 0}, "150", "100", TOO_HIGH},
        CountCase{"largest_iii_count", false, 2163, "2147483647", {0xFF, 0xFF, 0xFF, 0x7F},
                  "2147483647", "100", TOO_HIGH},
        CountCase{"wraps_to_zero", false, 2163, "4294967296", {0, 0, 0, 0}, "0", "100", TOO_LOW},
        CountCase{"digits_then_question_mark", false, 2163, "5?", {5, 0, 0, 0}, "5", "100",
                  TOO_LOW},
        CountCase{"no_digits", false, 2163, "abc", {0, 0, 0, 0}, "0", "100", TOO_LOW},
        CountCase{"digits_then_letters", false, 2163, "12abc", {12, 0, 0, 0}, "12", "100",
                  TOO_LOW},
        CountCase{"plus_sign", false, 2163, "+12", {12, 0, 0, 0}, "12", "100", TOO_LOW},
        CountCase{"given_count_with_file_shorter_than_header", false, 100, "0", {0, 0, 0, 0}, "0",
                  "4294967293", TOO_HIGH},
        CountCase{"exactly_header", false, 162, "?", {0, 0, 0, 0}, "0", "0", ""},
        CountCase{"partial_record_ignored", false, 181, "?", {0, 0, 0, 0}, "0", "0", ""},
        CountCase{"one_whole_record", false, 182, "?", {1, 0, 0, 0}, "1", "1", ""},
        CountCase{"ii_estimate", true, 612, "?", {3, 0}, "3", "3", ""},
        CountCase{"ii_largest_count", true, 612, "65535", {0xFF, 0xFF}, "65535", "3", TOO_HIGH},
        CountCase{"ii_size_multiple_of_512", true, 1024, "?", {16, 0}, "16", "16", II_512},
        CountCase{"ii_given_count_multiple_of_512", true, 1024, "2", {2, 0}, "2", "16",
                  TOO_LOW + II_512}),
    LabelName{});

// A count the field would store as another number than the summary shows is
// refused before the header is written: status 2, both files as they were.
struct RefusedCountCase {
    const char* label;
    bool layout_ii;
    std::size_t bad_size;
    std::string count_argument;
    std::string err;  // after the banner
};

class TabmendRefusedCounts : public TabmendTest,
                             public ::testing::WithParamInterface<RefusedCountCase> {};

TEST_P(TabmendRefusedCounts, NothingIsWritten)
{
    const RefusedCountCase& c = GetParam();
    const Bytes good = c.layout_ii ? good_ii() : good_iii();
    const Bytes bad = bad_file(c.layout_ii ? 521 : 162, c.layout_ii ? 30 : 20, c.bad_size);
    write("GOOD.DBF", good);
    write("BAD.DBF", bad);

    const RunResult run = mend({"BAD", "GOOD", c.count_argument});

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, MEND_BANNER + c.err);
    // The writing line must be absent: it would mean that the run had got past the count check.
    EXPECT_EQ(run.out, READING + SETTING);
    EXPECT_BYTES_EQ(read("BAD.DBF"), bad);
    EXPECT_BYTES_EQ(read("GOOD.DBF"), good);
}

// The message ends in the argument as typed, not in the number it was read as.
const std::string III_RANGE = "Unable to set record count, not a count from 0 to 2147483647 -> ";
const std::string II_RANGE = "Unable to set record count, not a count from 0 to 65535 -> ";
const std::string SHORTER =
    "Unable to estimate records, file shorter than good file's header -> BAD.DBF\n";

// The limits are tested from just outside: 2147483648 and 65536 are one too many. 4294967295 is
// refused because it is -1 in 32 bits, while 4294967296, one more, wraps to 0 and is accepted in
// the other suite. A file shorter than the header is refused for "?", yet a given count of 0 is
// taken for the same 100-byte file.
INSTANTIATE_TEST_SUITE_P(
    Counts, TabmendRefusedCounts,
    ::testing::Values(
        RefusedCountCase{"negative", false, 2163, "-5", III_RANGE + "-5\n"},
        RefusedCountCase{"minus_one", false, 2163, "-1", III_RANGE + "-1\n"},
        RefusedCountCase{"minus_257", false, 2163, "-257", III_RANGE + "-257\n"},
        RefusedCountCase{"wraps_to_minus_one", false, 2163, "4294967295",
                         III_RANGE + "4294967295\n"},
        RefusedCountCase{"past_signed_32_bits", false, 2163, "2147483648",
                         III_RANGE + "2147483648\n"},
        RefusedCountCase{"estimate_of_file_shorter_than_header", false, 100, "?", SHORTER},
        RefusedCountCase{"ii_count_past_16_bits", true, 612, "70000", II_RANGE + "70000\n"},
        RefusedCountCase{"ii_65536", true, 612, "65536", II_RANGE + "65536\n"},
        RefusedCountCase{"ii_negative", true, 612, "-257", II_RANGE + "-257\n"},
        RefusedCountCase{"ii_estimate_of_empty_bad_file", true, 0, "?", SHORTER}),
    LabelName{});

TEST_F(TabmendTest, AnyVersionButTwoIsIIIorIV)
{
    // Both files are written anew for each version, so no pass starts from a table mended by the
    // one before. The changed byte is part of the donor header and must arrive in the bad file as
    // it is.
    for (const int version : {0x00, 0x83, 0x8B, 0xFF}) {
        SCOPED_TRACE("version byte " + std::to_string(version));
        Bytes good = good_iii();
        good[0] = static_cast<std::uint8_t>(version);
        const Bytes bad = bad_file(162, 20, 2163);
        write("GOOD.DBF", good);
        write("BAD.DBF", bad);
        const RunResult run = mend({"BAD", "GOOD", "?"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, summary("BAD.DBF", "dBASE III/IV", "2163", 162, 20, "100", "100"));
        EXPECT_BYTES_EQ(read("BAD.DBF"), mended(good, 162, 4, {0x64, 0, 0, 0}, bad));
    }
}

// Names that carry an extension are used as they stand, while BAD and GOOD elsewhere become
// BAD.DBF and GOOD.DBF. Arguments after the third change nothing in the result.
TEST_F(TabmendTest, ExtraArgumentsAndGivenExtensionsAreKept)
{
    const Bytes good = good_iii();
    const Bytes bad = bad_file(162, 20, 2163);
    write("good.tab", good);
    write("bad.tab", bad);
    const RunResult run = mend({"bad.tab", "good.tab", "?", "extra", "more"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, MEND_BANNER);
    EXPECT_EQ(run.out, summary("bad.tab", "dBASE III/IV", "2163", 162, 20, "100", "100"));
    EXPECT_BYTES_EQ(read("bad.tab"), mended(good, 162, 4, {0x64, 0, 0, 0}, bad));
}

TEST_F(TabmendTest, HeaderSizeEightHoldsTheCount)
{
    // Eight is the smallest header size that covers the count at offsets 4 to 7; size 7 is among
    // the failures below. Only eight bytes are replaced, and the estimate becomes (2163 - 8) / 20
    // = 107.
    const Bytes good = intro3(0, 8, 20);
    const Bytes bad = bad_file(8, 20, 2163);
    write("GOOD.DBF", good);
    write("BAD.DBF", bad);
    const RunResult run = mend({"BAD", "GOOD", "?"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, summary("BAD.DBF", "dBASE III/IV", "2163", 8, 20, "107", "107"));
    EXPECT_BYTES_EQ(read("BAD.DBF"), mended(good, 8, 4, {107, 0, 0, 0}, bad));
}

TEST_F(TabmendTest, SameTableAsBadAndGoodRewritesItsOwnCount)
{
    // With header size 0 this yields just the records: 100 of 20 bytes and the marker. Behind the
    // 162-byte header they make the usual 2163 bytes.
    const Bytes records = bad_file(0, 20, 2001);
    Bytes table = good_iii();
    // Drops the marker of the empty table, which would otherwise stand before the first record and
    // shift them all by one.
    table.resize(162);
    table = table + records;
    table[4] = 7;  // an interrupted append left the count behind
    write("T.DBF", table);

    // "T" and "T.DBF" lead to the same file, so the donor header is read from the very file it is
    // then written to, and only the count may change.
    const RunResult run = mend({"T", "T.DBF", "?"});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, MEND_BANNER);
    EXPECT_EQ(run.out, summary("T.DBF", "dBASE III/IV", "2163", 162, 20, "100", "100"));
    Bytes expected = table;
    expected[4] = 100;
    EXPECT_BYTES_EQ(read("T.DBF"), expected);
}

// Sizes beyond 2 GiB: a sparse bad file, of which only the head is compared.
class TabmendLargeFile : public TabmendTest {
protected:
    // The head is written first and the file then stretched. The added part reads as zeros and,
    // where the file system supports sparse files, takes up next to no disk space.
    void make_sparse(const std::string& name, const Bytes& head, std::uintmax_t size)
    {
        write(name, head);
        std::filesystem::resize_file(path(name), size);
    }

    // Reads just the first bytes, as loading a whole file of several GiB would exhaust memory or
    // time. If the file were shorter than count, the rest would stay zero.
    Bytes head(const std::string& name, std::size_t count)
    {
        std::ifstream in(path(name), std::ios::binary);
        Bytes bytes(count);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
        return bytes;
    }
};

struct LargeSize {
    const char* label;
    std::uintmax_t size;
    std::string size_text;  // as the summary shows it
    std::string estimate;   // (size - 162) / 20
    Bytes count_bytes;      // the estimate as stored
};

class TabmendLargeSizes : public TabmendLargeFile, public ::testing::WithParamInterface<LargeSize> {};

TEST_P(TabmendLargeSizes, TrueSizeIsShownAndCountFits)
{
    const LargeSize& c = GetParam();
    const Bytes good = good_iii();
    write("GOOD.DBF", good);
    // 200 bytes reach past the 162-byte header, so the comparison also covers 38 bytes that must
    // survive.
    make_sparse("BAD.DBF", Bytes(200, 0xEE), c.size);

    const RunResult run = mend({"BAD", "GOOD", "?"});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, MEND_BANNER);
    EXPECT_EQ(run.out, summary("BAD.DBF", "dBASE III/IV", c.size_text, 162, 20, c.estimate, c.estimate));
    EXPECT_EQ(std::filesystem::file_size(path("BAD.DBF")), c.size);
    EXPECT_BYTES_EQ(head("BAD.DBF", 200), mended(good, 162, 4, c.count_bytes, Bytes(200, 0xEE)));
}

// For 3 GiB, (3221225472 - 162) / 20 = 161061265, or 0x09999991, stored low byte first. In the
// second case a size cut to 32 bits would give (946 - 162) / 20 = 39 instead of 214748404.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TabmendLargeSizes,
    ::testing::Values(LargeSize{"three_gib", 3ULL << 30, "3221225472", "161061265", {0x91, 0x99, 0x99, 0x09}},
                      // A 32-bit size would see only the 946 bytes past 4 GiB.
                      LargeSize{"past_four_gib", (4ULL << 30) + 946, "4294968242", "214748404",
                                {0xF4, 0xCC, 0xCC, 0x0C}}),
    LabelName{});

TEST_F(TabmendLargeFile, EstimateBeyondSigned32BitsIsRefused)
{
    // A header without fields (32 bytes and the terminator) and a record size of 1 make the
    // estimate as large as possible: 5 GiB less 33 is 5368709087, beyond 2147483647.
    write("GOOD.DBF", intro3(0, 33, 1) + Bytes{0x0D, 0x1A});
    const std::uintmax_t size = 5ULL << 30;
    make_sparse("BAD.DBF", Bytes(64, 0xEE), size);

    // The given count of 1000 would fit; the run is refused all the same, because the estimate is
    // worked out for a given count too.
    const RunResult run = mend({"BAD", "GOOD", "1000"});

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              MEND_BANNER + "Unable to estimate records, file too large for record count -> BAD.DBF\n");
    EXPECT_EQ(run.out, READING + SETTING);
    EXPECT_EQ(std::filesystem::file_size(path("BAD.DBF")), size);
    EXPECT_BYTES_EQ(head("BAD.DBF", 64), Bytes(64, 0xEE));
}

// A dBASE II count has 16 bits: an estimate beyond them is refused as a III/IV
// one beyond 31 bits is, whether or not the estimate is the count stored.
TEST_F(TabmendLargeFile, DbaseTwoEstimateMustFitSixteenBits)
{
    const Bytes good = good_ii();
    write("GOOD.DBF", good);
    struct Case {
        std::string count_argument;
        std::uintmax_t size;
        bool fits;
    };
    // The last 29 bytes are the longest partial record that does not count. One byte more
    // completes record 65536, which no longer fits in 16 bits.
    const std::uintmax_t largest = 521 + 65535ULL * 30 + 29;  // estimate 65535
    for (const Case& c : {Case{"?", largest, true}, Case{"?", largest + 1, false},
                          Case{"?", 521 + 70000ULL * 30, false},
                          Case{"100", 521 + 70000ULL * 30, false}}) {
        SCOPED_TRACE(c.count_argument + " on " + std::to_string(c.size) + " bytes");
        // Needed in each pass, since the first one succeeds and leaves a good header in BAD.DBF.
        // GOOD.DBF is not changed by a run and is written once.
        make_sparse("BAD.DBF", Bytes(600, 0xEE), c.size);

        const RunResult run = mend({"BAD", "GOOD", c.count_argument});

        EXPECT_EQ(std::filesystem::file_size(path("BAD.DBF")), c.size);
        if (c.fits) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, MEND_BANNER);
            EXPECT_EQ(run.out, summary("BAD.DBF", "dBASE II", std::to_string(c.size), 521, 30,
                                       "65535", "65535"));
            EXPECT_BYTES_EQ(head("BAD.DBF", 600),
                            mended(good, 521, 1, {0xFF, 0xFF}, Bytes(600, 0xEE)));
        } else {
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, MEND_BANNER +
                                   "Unable to estimate records, file too large for record count "
                                   "-> BAD.DBF\n");
            EXPECT_EQ(run.out, READING + SETTING);
            EXPECT_BYTES_EQ(head("BAD.DBF", 600), Bytes(600, 0xEE));
        }
    }
}

// Every fatal report: its message, status 2, what reached standard output
// before it, and both files as they were.
struct FailureCase {
    const char* label;
    Bytes good;
    std::vector<std::string> arguments;
    // Shows how far the run got: empty if it stopped at the arguments or at opening a file, the
    // reading line if the good header could not be read, and the setting line too if the estimate
    // or the count was refused.
    std::string out;
    std::string err;  // after the banner
};

class TabmendFailures : public TabmendTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TabmendFailures, ReportsAndLeavesFilesUnchanged)
{
    const FailureCase& c = GetParam();
    const Bytes bad = bad_file(162, 20, 2163);
    write("GOOD.DBF", c.good);
    write("BAD.DBF", bad);

    const RunResult run = mend(c.arguments);

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, MEND_BANNER + c.err);
    EXPECT_EQ(run.out, c.out);
    EXPECT_BYTES_EQ(read("BAD.DBF"), bad);
    EXPECT_BYTES_EQ(read("GOOD.DBF"), c.good);
    // Exactly the two tables may be in the directory, so a failed run must not leave a temporary
    // file or create the missing NONE.DBF.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()),
                            std::filesystem::directory_iterator()),
              2);
}

const std::vector<std::string> BAD_GOOD_ESTIMATE{"BAD", "GOOD", "?"};

// The short inputs miss by one byte: 15 of 16 for the intro, 161 of 162 for the III/IV header, and
// 8 + 512 = 520 of 521 for dBASE II. A record size of 0 has its own message because the estimate
// divides by it.
INSTANTIATE_TEST_SUITE_P(
    Failures, TabmendFailures,
    ::testing::Values(
        FailureCase{"no_arguments", good_iii(), {}, "", MEND_USAGE},
        FailureCase{"one_argument", good_iii(), {"BAD"}, "", MEND_USAGE},
        FailureCase{"two_arguments", good_iii(), {"BAD", "GOOD"}, "", MEND_USAGE},
        FailureCase{"bad_file_missing", good_iii(), {"NONE", "GOOD", "?"}, "",
                    "Unable to open -> NONE.DBF\n"},
        FailureCase{"good_file_missing", good_iii(), {"BAD", "NONE", "?"}, "",
                    "Unable to open -> NONE.DBF\n"},
        FailureCase{"good_shorter_than_16", Bytes(15, 3), BAD_GOOD_ESTIMATE, READING,
                    "Unable to read header length from -> GOOD.DBF\n"},
        FailureCase{"header_size_zero", intro3(0, 0, 20), BAD_GOOD_ESTIMATE, READING,
                    "Unable to allocate memory for header record\n"},
        FailureCase{"good_shorter_than_header", first_bytes(good_iii(), 161),
                    BAD_GOOD_ESTIMATE, READING, "Unable to read header from -> GOOD.DBF\n"},
        FailureCase{"ii_good_shorter_than_521", intro2(0, 30) + Bytes(512, 0), BAD_GOOD_ESTIMATE,
                    READING, "Unable to read header from -> GOOD.DBF\n"},
        FailureCase{"record_size_zero", intro3(0, 33, 0) + Bytes{0x0D}, BAD_GOOD_ESTIMATE,
                    READING + SETTING,
                    "Unable to estimate records, record size is 0 in -> GOOD.DBF\n"},
        FailureCase{"header_size_below_count_field", intro3(0, 7, 20), {"BAD", "GOOD", "100"},
                    READING + SETTING,
                    "Unable to set record count, header too short in -> GOOD.DBF\n"},
        FailureCase{"header_size_one", intro3(0, 1, 20), BAD_GOOD_ESTIMATE, READING + SETTING,
                    "Unable to set record count, header too short in -> GOOD.DBF\n"}),
    LabelName{});

TEST_F(TabmendTest, WriteCutShortByFileSizeLimitIsAFailure)
{
    // The header (162 bytes) would lengthen this 161-byte file past the limit;
    // its estimate is 0, as the partial record behind the header does not count.
    const Bytes good = good_iii();
    write("GOOD.DBF", good);
    // The file is one byte shorter than the header, but -1 / 20 truncates to 0, so the estimate is
    // accepted and the run reaches the write. The 100-byte file above, at -3, is refused earlier.
    write("BAD.DBF", Bytes(161, 0xEE));
    RunOptions options;
    options.file_size_limit = 161;  // the limit binds the captured streams too; they stay below it

    const RunResult run = mend({"BAD", "GOOD", "?"}, options);

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, MEND_BANNER + "Unable to write header to -> BAD.DBF\n");
    // The writing line is expected here, as the failure comes during the write; the summary is
    // not.
    EXPECT_EQ(run.out, READING + SETTING + WRITING);
    // What reached the file stays there; nothing is undone.
    Bytes expected(good.begin(), good.begin() + 161);
    // The stored count is the estimate, 0, in all four bytes, so the file ends up as the first 161
    // bytes of the good header.
    std::fill(expected.begin() + 4, expected.begin() + 8, 0);
    EXPECT_BYTES_EQ(read("BAD.DBF"), expected);
    EXPECT_BYTES_EQ(read("GOOD.DBF"), good);
}

}  // namespace
}  // namespace tabkit::test
