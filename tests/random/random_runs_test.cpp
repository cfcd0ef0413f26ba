// Seeded random runs of both programs on random files, arguments and answers.
// Each run must keep the promises that hold whatever the input: status 0 or 2,
// 2 only behind a fatal report, the read-only file untouched, tabmend's writes
// confined to the header, and every complete tabglean output self-consistent.
#include <algorithm>
#include <cctype>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "random_dice.h"
#include "run_program.h"
#include "table_fixture.h"
#include "table_layout.h"

namespace tabkit::test {
namespace {

constexpr int RUNS_PER_SEED = 50;


std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Banner first; then warnings only on success, or a fatal report last on failure.
void expect_reports(const RunResult& run, const std::string& banner, const std::string& noise)
{
    // An ASSERT here ends this helper alone, not the calling test. The banner check must pass
    // before the substr below, which throws if the banner is longer than the text.
    ASSERT_TRUE(run.status == 0 || run.status == 2) << run.status << "\n" << run.err;
    ASSERT_EQ(run.err.substr(0, banner.size()), banner);
    std::string rest = run.err.substr(banner.size());
    // The prompts are cut out before splitting into lines, because one that is printed without a
    // line feed would be glued to the front of a report. The empty check matters: searching for an
    // empty string succeeds at 0 and erasing nothing would loop forever.
    for (auto at = rest.find(noise); !noise.empty() && at != std::string::npos; at = rest.find(noise)) {
        rest.erase(at, noise.size());
    }
    const auto lines = lines_of(rest);
    if (run.status == 2) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("Unable to", 0), 0U) << run.err;
        EXPECT_EQ(rest.back(), '\n');
    }
    // Adding to i rather than subtracting from size() keeps the unsigned bound from wrapping on an
    // empty list. With status 2 and three lines, indexes 0 and 1 must be warnings and the last is
    // the fatal report checked above.
    for (std::size_t i = 0; i + (run.status == 2 ? 1 : 0) < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("WARNING - ", 0), 0U) << run.err;
    }
}

// The value behind "label: " in a summary, or -1.
long long summary_value(const std::string& out, const std::string& label)
{
    const auto at = out.find(label + ": ");
    if (at == std::string::npos) {
        return -1;
    }
    // The 2 skips the colon and the blank. stoll passes over padding and stops at the first
    // non-digit, so "size: 521\n" gives 521; it throws if no number follows the label.
    return std::stoll(out.substr(at + label.size() + 2));
}

// A count argument built from the count it must give, so that the expected
// count is known without parsing the text: "?" texts ask for the estimate;
// the others hold blanks, a sign and digits of the count plus any multiple of
// 2^32, then anything; or no digits where the text begins, which gives 0.
struct CountArgument {
    std::string text;
    bool estimate = false;
    // Stays 0 for the texts without leading digits, and means nothing when estimate is set.
    std::int32_t count = 0;
};

CountArgument random_count_argument(Dice& dice)
{
    static const char* const junk[] = {"", "x", "abc", "?", " 7", "-3", "+", "--", "\t"};
    static const char* const blanks[] = {"", " ", "\t", "  \n"};
    CountArgument argument;
    switch (below(dice, 4)) {
    case 0:
        argument.estimate = true;
        argument.text = std::string("?") + junk[below(dice, std::size(junk))];
        return argument;
    case 1:
        // No digit where the number should start.
        argument.text = std::string(blanks[below(dice, std::size(blanks))]) + (coin(dice) ? "+" : "-") +
                        (coin(dice) ? "x12" : "") + (coin(dice) ? "" : " 5");
        return argument;
    default: break;
    }
    // Small counts and counts of every width, either sign.
    const std::int64_t size = std::int64_t{1} << (8 * (1 + below(dice, 4)) - 1);
    argument.count = static_cast<std::int32_t>(static_cast<std::int64_t>(below(dice, static_cast<std::size_t>(size))) *
                                               (coin(dice) ? 1 : -1));
    // The digits name the count's magnitude modulo 2^32, with a sign, or its
    // two's complement bits unsigned: both read back as the same count.
    const bool negative = argument.count < 0 && coin(dice);
    const std::uint32_t bits = negative ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(argument.count))
                                        : static_cast<std::uint32_t>(argument.count);
    const std::uint64_t wraps = coin(dice) ? 0 : below(dice, 0xFFFFFFFFULL);
    // The added multiple of 2^32 lies wholly above the low 32 bits, so it must vanish on reading:
    // 5 with one wrap is written "4294967301". Up to two zeros are then put in front, which must
    // not change the value or its base.
    std::string digits = std::to_string(bits + (wraps << 32));
    digits.insert(0, below(dice, 3), '0');
    // None of the junk texts begins with a digit, so what follows cannot lengthen the number.
    argument.text = std::string(blanks[below(dice, std::size(blanks))]) + (negative ? "-" : coin(dice) ? "+" : "") +
                    digits + junk[below(dice, std::size(junk))];
    return argument;
}

// Draws the sizes first, then a length that falls short of, meets or exceeds them, and last plants
// the sizes in random bytes. Both refused and accepted good files come out of this.
Bytes random_good(Dice& dice)
{
    static const std::uint8_t versions[] = {2, 3, 0x83, 0x8B, 0, 0xFF};
    const std::uint8_t version = coin(dice) ? versions[below(dice, std::size(versions))] : random_byte(dice);
    const bool ii = version == 2;
    std::size_t header_size = 521;
    if (!ii) {
        static const std::size_t sizes[] = {0, 1, 5, 7, 8, 33, 65, 162, 1025, 65535};
        header_size = coin(dice) ? sizes[below(dice, std::size(sizes))] : below(dice, 3000);
    }
    static const unsigned record_sizes[] = {0, 1, 20, 255, 65535};
    const unsigned record_size =
        coin(dice) ? record_sizes[below(dice, std::size(record_sizes))] : static_cast<unsigned>(below(dice, 600));
    std::size_t length = 0;
    switch (below(dice, 4)) {
    case 0: length = below(dice, 16); break;
    // At least 16 bytes but short of the full header. The fallback of 1 keeps the subtraction from
    // wrapping when the header size is 16 or less, and the length is then 16.
    case 1: length = 16 + below(dice, header_size > 16 ? header_size - 16 : 1); break;
    case 2: length = std::max<std::size_t>(header_size, 16); break;
    default: length = std::max<std::size_t>(header_size, 16) + below(dice, 300); break;
    }
    Bytes good = random_bytes(dice, length);
    const std::size_t record_at = ii ? 6 : 10;
    if (!good.empty()) {
        good[0] = version;
    }
    // The size tests let files too short for a field keep their random bytes. Sizes are stored low
    // byte first: 1025 becomes 0x01, 0x04.
    if (!ii && good.size() > 9) {
        good[8] = static_cast<std::uint8_t>(header_size);
        good[9] = static_cast<std::uint8_t>(header_size >> 8);
    }
    if (good.size() > record_at + 1) {
        good[record_at] = static_cast<std::uint8_t>(record_size);
        good[record_at + 1] = static_cast<std::uint8_t>(record_size >> 8);
    }
    return good;
}

// The count field read back: the base-256 digits, low first, of the count's
// magnitude (modulo the field's width); for a negative count each digit is
// stored negated modulo 256, since the stores are truncating divisions.
std::uint64_t stored_magnitude(const Bytes& field, bool negative)
{
    std::uint64_t magnitude = 0;
    for (std::size_t i = field.size(); i-- > 0;) {
        // For -300 in two bytes the field holds 0xD4, 0xFF. Read from the top, 0xFF gives 1 and
        // 0xD4 gives 44, so the result is 1 * 256 + 44 = 300. The outer modulo keeps a zero byte
        // at 0 instead of 256.
        const unsigned digit = negative ? (256U - field[i]) % 256U : field[i];
        magnitude = magnitude * 256U + digit;
    }
    return magnitude;
}

class RandomTabmend : public ScratchTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomTabmend, KeepsItsPromises)
{
    // One generator serves all runs of a seed, so a run's input depends on the draws before it.
    // Adding or reordering a draw changes the later runs; the trace names seed and run to find a
    // failure again.
    Dice dice = dice_for(GetParam());
    for (int run_number = 0; run_number < RUNS_PER_SEED; ++run_number) {
        SCOPED_TRACE("seed " + std::to_string(GetParam()) + " run " + std::to_string(run_number));
        const Bytes good = random_good(dice);
        const Bytes bad = random_bytes(dice, coin(dice) ? below(dice, 20) : below(dice, 5000));
        const CountArgument argument = random_count_argument(dice);
        write("GOOD.DBF", good);
        write("BAD.DBF", bad);

        const RunResult run = run_program(tabmend_path(), {"BAD", "GOOD", argument.text}, dir());

        expect_reports(run, MEND_BANNER, "");
        EXPECT_BYTES_EQ(read("GOOD.DBF"), good);
        const Bytes after = read("BAD.DBF");
        ASSERT_GE(after.size(), bad.size());
        if (run.status == 2) {
            // A failure before the header write must leave the file as it was. Once that write
            // itself has failed, part of the header may have been replaced, so just the length is
            // checked.
            if (run.err.find("Unable to write header to") == std::string::npos) {
                EXPECT_BYTES_EQ(after, bad) << run.err;
            }
            continue;
        }
        // A complete run: the good header with the count bytes, the rest as it was.
        ASSERT_GE(good.size(), 16U);
        const bool ii = good[0] == 2;
        const std::size_t header_size = ii ? 521 : read_le16(good[8], good[9]);
        const std::size_t count_at = ii ? 1 : 4;
        const std::uint16_t record_size = ii ? read_le16(good[6], good[7]) : read_le16(good[10], good[11]);
        ASSERT_NE(record_size, 0);
        // Signed and rounded toward zero, since the bad file may be shorter than the header: 100
        // bytes with a 521-byte header and 20-byte records give -421 / 20 = -21.
        const std::int64_t estimate =
            (static_cast<std::int64_t>(bad.size()) - static_cast<std::int64_t>(header_size)) / record_size;
        const std::int32_t count = argument.estimate ? static_cast<std::int32_t>(estimate) : argument.count;
        const std::size_t count_width = ii ? 2 : 4;
        ASSERT_GE(after.size(), header_size);
        const Bytes field(after.begin() + static_cast<long>(count_at),
                          after.begin() + static_cast<long>(count_at + count_width));
        const std::uint64_t magnitude = count < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(count))
                                                  : static_cast<std::uint64_t>(count);
        // A count too wide for the field keeps its low part: 70000 in two bytes is compared as
        // 4464.
        EXPECT_EQ(stored_magnitude(field, count < 0), magnitude % (1ULL << (8 * count_width))) << argument.text;
        Bytes expected(good.begin(), good.begin() + static_cast<long>(header_size));
        // The count bytes were checked by value just above, so they are copied from the result,
        // and the comparison below then covers all the other bytes.
        std::copy(field.begin(), field.end(), expected.begin() + static_cast<long>(count_at));
        // A bad file no longer than the header has no tail to keep, and the result is then exactly
        // header_size bytes.
        if (bad.size() > header_size) {
            expected.insert(expected.end(), bad.begin() + static_cast<long>(header_size), bad.end());
        }
        EXPECT_BYTES_EQ(after, expected);
        // The summary shows counts unsigned, so a count of -3 is expected as 4294967293.
        EXPECT_EQ(summary_value(run.out, "# of records"), static_cast<long long>(static_cast<std::uint32_t>(count)));
        EXPECT_EQ(summary_value(run.out, "estimate"), static_cast<long long>(static_cast<std::uint32_t>(estimate)));
        EXPECT_EQ(summary_value(run.out, "size"), static_cast<long long>(bad.size()));
    }
}

// The upper bound is exclusive: seeds 1000 to 1029, 50 runs each, make 1500 runs.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomTabmend, ::testing::Range(1000U, 1030U));

// Makes one field slot of 16 or 32 bytes. Three of the seven draws reach the default case, so
// plausible fields are the commonest kind and a table can get past its first slots.
Bytes random_slot(Dice& dice, std::size_t size)
{
    Bytes slot(size, 0);
    switch (below(dice, 7)) {
    case 0: break;                                    // all zero: blank
    case 1: slot = random_bytes(dice, size); slot[0] = 0x0D; break;  // blank by its terminator byte
    case 2: slot = random_bytes(dice, size); break;           // noise
    case 3:                                           // name field full: unterminated
        for (std::size_t i = 0; i < 11; ++i) {
            slot[i] = static_cast<std::uint8_t>('A' + below(dice, 26));
        }
        break;
    case 4:                                           // name of non-printing bytes
        for (std::size_t i = 0; i < 10; ++i) {
            // The values run from 1 to 31 and so include 0x0D; where that lands in the first byte,
            // the slot counts as blank.
            slot[i] = static_cast<std::uint8_t>(1 + below(dice, 31));
        }
        break;
    default:                                          // a plausible field
        // At most ten letters, so byte 10 stays zero and the name is terminated.
        for (std::size_t i = 0, n = 1 + below(dice, 10); i < n; ++i) {
            slot[i] = static_cast<std::uint8_t>('A' + below(dice, 26));
        }
        slot[11] = static_cast<std::uint8_t>("CNDLM"[below(dice, 5)]);
        // This is the field length, the byte that the tabglean test adds up for the record size.
        slot[size == 16 ? 12 : 16] = random_byte(dice);
        slot[size == 16 ? 15 : 17] = static_cast<std::uint8_t>(below(dice, 16));
        break;
    }
    return slot;
}

std::string random_answers(Dice& dice)
{
    static const char* const lines[] = {"", "y", "n", "N", " n", "yes", "no", "\t", "Y"};
    std::string text;
    for (std::size_t count = below(dice, 60); count > 0; --count) {
        if (below(dice, 10) == 0) {
            for (std::size_t n = below(dice, 5000); n > 0; --n) {
                const char c = static_cast<char>(random_byte(dice));
                // A line feed inside the noise would split it into several answers, so it is
                // replaced and the long line stays one.
                text += c == '\n' ? 'x' : c;
            }
        } else {
            text += lines[below(dice, std::size(lines))];
        }
        text += '\n';
    }
    if (coin(dice)) {
        text += "n";  // a last line without its line feed
    }
    return text;
}

class RandomTabglean : public ScratchTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomTabglean, KeepsItsPromises)
{
    Dice dice = dice_for(GetParam());
    static const char* const types[] = {"2", "3", "4", "x", ""};
    for (int run_number = 0; run_number < RUNS_PER_SEED; ++run_number) {
        SCOPED_TRACE("seed " + std::to_string(GetParam()) + " run " + std::to_string(run_number));
        const std::string type = types[below(dice, std::size(types))];
        const bool ii = type == "2";
        const std::size_t intro = ii ? 8 : 32;
        const std::size_t slot = ii ? 16 : 32;
        // Half the time the intro may be cut short. The slots appended next then start too early
        // and are out of step with the offsets at which the program looks for them.
        Bytes bad = random_bytes(dice, coin(dice) ? below(dice, intro + 1) : intro);
        // Up to 39 or 69 slots; for type 2 this goes past the 32 that its header can hold.
        for (std::size_t n = below(dice, ii ? 40 : 70); n > 0; --n) {
            bad = bad + random_slot(dice, slot);
        }
        bad = bad + random_bytes(dice, below(dice, slot + 40));
        write("BAD.DBF", bad);
        std::vector<std::string> arguments{"BAD", "OUT", type};
        if (coin(dice)) {
            arguments.push_back("/?");
        }
        RunOptions options;
        options.input = random_answers(dice);

        const RunResult run = run_program(tabglean_path(), arguments, dir(), options);

        expect_reports(run, GLEAN_BANNER, "Hit RETURN for more fields");
        EXPECT_BYTES_EQ(read("BAD.DBF"), bad);

        // tabcheck on the same random table: it judges, it never writes.
        const RunResult check = run_program(tabcheck_path(), {"BAD"}, dir());
        ASSERT_TRUE(check.status == 0 || check.status == 1 || check.status == 2) << check.err;
        EXPECT_EQ(check.err.rfind(CHECK_BANNER, 0), 0U) << check.err;
        // Comparing two truths checks both directions: status 2 without a fatal report fails, and
        // so does a report with another status. The verdict check below works the same way.
        EXPECT_EQ(check.status == 2, check.err.find("\nUnable to") != std::string::npos) << check.err;
        EXPECT_EQ(check.status == 1, check.out.find("verdict: not sound") != std::string::npos) << check.out;
        EXPECT_BYTES_EQ(read("BAD.DBF"), bad);
        if (run.status != 0) {
            continue;
        }
        // A complete header-only table whose every part agrees with its slots.
        const Bytes out = read("OUT.DBF");
        // The two bytes are the terminator and the end mark. This check comes first so that the
        // unsigned subtractions below cannot wrap.
        ASSERT_GE(out.size(), intro + 2);
        ASSERT_EQ((out.size() - intro - 2) % slot, 0U);
        // With 32-byte slots, an output of 130 bytes gives (130 - 32 - 2) / 32 = 3 fields.
        const std::size_t fields = (out.size() - intro - 2) / slot;
        // The slots must lie within the bad file, both as a promise and to keep the comparison
        // below inside its bytes.
        ASSERT_TRUE(fields == 0 || intro + fields * slot <= bad.size());
        EXPECT_TRUE(std::equal(out.begin() + static_cast<long>(intro), out.end() - 2,
                               bad.begin() + static_cast<long>(intro)));
        // Starts at 1 for the deletion mark in front of a record's fields.
        unsigned record_size = 1;
        unsigned nonblank = 0;
        bool memo = false;
        for (std::size_t k = 0; k < fields; ++k) {
            const auto* s = out.data() + intro + k * slot;
            record_size += s[ii ? 12 : 16];
            memo = memo || s[11] == 'M';
            nonblank += (s[0] != 0 && s[0] != 0x0D) ? 1U : 0U;
            if (!ii && arguments.size() == 4) {
                EXPECT_EQ(s[10], 0) << "a guess takes only terminated names";
            }
        }
        EXPECT_EQ(out.back(), 0x1A);
        // The type 2 header has a fixed number of slots, so 0x0D is expected just when all 32 are
        // in use; with fewer, a zero byte stands there.
        const bool terminated = !ii || nonblank >= 32;
        EXPECT_EQ(out[out.size() - 2], terminated ? 0x0D : 0x00);
        EXPECT_EQ(summary_value(run.out, "Record size"), record_size);
        // Blank slots are left out of the total for type 2 but counted for the other types.
        EXPECT_EQ(summary_value(run.out, "Total fields"), ii ? nonblank : fields);
        if (ii) {
            ASSERT_LE(fields, 32U);
            EXPECT_BYTES_EQ(Bytes(out.begin(), out.begin() + 8),
                            fixed_intro2(static_cast<std::uint16_t>(record_size)));
            EXPECT_EQ(summary_value(run.out, "Header size"), 521);
        } else {
            // The 32-byte intro, the slots and one terminator byte: three fields give 129.
            const std::size_t header_size = 32 * fields + 33;
            // A memo field makes the version byte name the memo file's format.
            Bytes expected = fixed_intro3(static_cast<std::uint16_t>(header_size),
                                          static_cast<std::uint16_t>(record_size));
            expected[0] = !memo ? 0x03 : type == std::string("3") ? 0x83 : 0x8B;
            EXPECT_BYTES_EQ(Bytes(out.begin(), out.begin() + 32), expected);
            EXPECT_EQ(summary_value(run.out, "Header size"), static_cast<long long>(header_size));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomTabglean, ::testing::Range(2000U, 2030U));

}  // namespace
}  // namespace tabkit::test
