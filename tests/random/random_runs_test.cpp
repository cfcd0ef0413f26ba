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

#include "run_program.h"
#include "table_fixture.h"
#include "table_layout.h"

namespace tabkit::test {
namespace {

constexpr int RUNS_PER_SEED = 50;


class Dice {
public:
    explicit Dice(unsigned seed) : engine_(seed) {}
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_); }
    bool coin() { return below(2) == 0; }
    std::uint8_t byte() { return static_cast<std::uint8_t>(below(256)); }
    Bytes bytes(std::size_t n)
    {
        Bytes out(n);
        for (auto& b : out) {
            b = byte();
        }
        return out;
    }

private:
    std::mt19937 engine_;
};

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
    ASSERT_TRUE(run.status == 0 || run.status == 2) << run.status << "\n" << run.err;
    ASSERT_EQ(run.err.substr(0, banner.size()), banner);
    std::string rest = run.err.substr(banner.size());
    for (auto at = rest.find(noise); !noise.empty() && at != std::string::npos; at = rest.find(noise)) {
        rest.erase(at, noise.size());
    }
    const auto lines = lines_of(rest);
    if (run.status == 2) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("Unable to", 0), 0U) << run.err;
        EXPECT_EQ(rest.back(), '\n');
    }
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
    return std::stoll(out.substr(at + label.size() + 2));
}

std::string random_count_argument(Dice& dice)
{
    static const char* const pieces[] = {"?", "?x", "+", "-", " ", "\t", "abc", "0", "x", "--"};
    std::string text;
    for (std::size_t parts = dice.below(4); parts > 0; --parts) {
        if (dice.coin()) {
            text += pieces[dice.below(std::size(pieces))];
        } else {
            for (std::size_t digits = 1 + dice.below(22); digits > 0; --digits) {
                text += static_cast<char>('0' + dice.below(10));
            }
        }
    }
    return text.empty() ? "?" : text;
}

Bytes random_good(Dice& dice)
{
    static const std::uint8_t versions[] = {2, 3, 0x83, 0x8B, 0, 0xFF};
    const std::uint8_t version = dice.coin() ? versions[dice.below(std::size(versions))] : dice.byte();
    const bool ii = version == 2;
    std::size_t header_size = 521;
    if (!ii) {
        static const std::size_t sizes[] = {0, 1, 5, 7, 8, 33, 65, 162, 1025, 65535};
        header_size = dice.coin() ? sizes[dice.below(std::size(sizes))] : dice.below(3000);
    }
    static const unsigned record_sizes[] = {0, 1, 20, 255, 65535};
    const unsigned record_size =
        dice.coin() ? record_sizes[dice.below(std::size(record_sizes))] : static_cast<unsigned>(dice.below(600));
    std::size_t length = 0;
    switch (dice.below(4)) {
    case 0: length = dice.below(16); break;
    case 1: length = 16 + dice.below(header_size > 16 ? header_size - 16 : 1); break;
    case 2: length = std::max<std::size_t>(header_size, 16); break;
    default: length = std::max<std::size_t>(header_size, 16) + dice.below(300); break;
    }
    Bytes good = dice.bytes(length);
    const std::size_t record_at = ii ? 6 : 10;
    if (!good.empty()) {
        good[0] = version;
    }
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

// The count a decimal text gives: blanks, one sign, digits up to the first
// other character, taken modulo 2^32 and read as signed 32 bits.
std::int32_t count_from_text(const std::string& text)
{
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos) {
        return 0;
    }
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+') {
        ++at;
    }
    std::uint64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0; ++at) {
        value = (value * 10 + static_cast<std::uint64_t>(text[at] - '0')) % (1ULL << 32);
    }
    if (negative) {
        value = ((1ULL << 32) - value) % (1ULL << 32);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The count field's bytes: the base-256 digits of the count's magnitude, low
// first, each negated modulo 256 for a negative count (the stores are
// truncating divisions, not two's complement).
Bytes stored_count_bytes(bool ii, std::int32_t count)
{
    std::uint64_t magnitude = count < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(count))
                                        : static_cast<std::uint64_t>(count);
    Bytes bytes;
    for (std::size_t i = 0; i < (ii ? 2U : 4U); ++i, magnitude /= 256) {
        const auto digit = static_cast<unsigned>(magnitude % 256);
        bytes.push_back(static_cast<std::uint8_t>(count < 0 ? (256 - digit) % 256 : digit));
    }
    return bytes;
}

class RandomTabmend : public ScratchTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomTabmend, KeepsItsPromises)
{
    Dice dice(GetParam());
    for (int run_number = 0; run_number < RUNS_PER_SEED; ++run_number) {
        SCOPED_TRACE("seed " + std::to_string(GetParam()) + " run " + std::to_string(run_number));
        const Bytes good = random_good(dice);
        const Bytes bad = dice.bytes(dice.coin() ? dice.below(20) : dice.below(5000));
        const std::string count_argument = random_count_argument(dice);
        write("GOOD.DBF", good);
        write("BAD.DBF", bad);

        const RunResult run = run_program(tabmend_path(), {"BAD", "GOOD", count_argument}, dir());

        expect_reports(run, MEND_BANNER, "");
        EXPECT_BYTES_EQ(read("GOOD.DBF"), good);
        const Bytes after = read("BAD.DBF");
        ASSERT_GE(after.size(), bad.size());
        if (run.status == 2) {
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
        const std::int64_t estimate =
            (static_cast<std::int64_t>(bad.size()) - static_cast<std::int64_t>(header_size)) / record_size;
        const std::int32_t count = count_argument[0] == '?' ? static_cast<std::int32_t>(estimate)
                                                            : count_from_text(count_argument);
        Bytes expected(good.begin(), good.begin() + static_cast<long>(header_size));
        const Bytes count_bytes = stored_count_bytes(ii, count);
        std::copy(count_bytes.begin(), count_bytes.end(), expected.begin() + static_cast<long>(count_at));
        if (bad.size() > header_size) {
            expected.insert(expected.end(), bad.begin() + static_cast<long>(header_size), bad.end());
        }
        EXPECT_BYTES_EQ(after, expected);
        EXPECT_EQ(summary_value(run.out, "# of records"), static_cast<long long>(static_cast<std::uint32_t>(count)));
        EXPECT_EQ(summary_value(run.out, "estimate"), static_cast<long long>(static_cast<std::uint32_t>(estimate)));
        EXPECT_EQ(summary_value(run.out, "size"), static_cast<long long>(bad.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomTabmend, ::testing::Range(1000U, 1030U));

Bytes random_slot(Dice& dice, std::size_t size)
{
    Bytes slot(size, 0);
    switch (dice.below(7)) {
    case 0: break;                                    // all zero: blank
    case 1: slot = dice.bytes(size); slot[0] = 0x0D; break;  // blank by its terminator byte
    case 2: slot = dice.bytes(size); break;           // noise
    case 3:                                           // name field full: unterminated
        for (std::size_t i = 0; i < 11; ++i) {
            slot[i] = static_cast<std::uint8_t>('A' + dice.below(26));
        }
        break;
    case 4:                                           // name of non-printing bytes
        for (std::size_t i = 0; i < 10; ++i) {
            slot[i] = static_cast<std::uint8_t>(1 + dice.below(31));
        }
        break;
    default:                                          // a plausible field
        for (std::size_t i = 0, n = 1 + dice.below(10); i < n; ++i) {
            slot[i] = static_cast<std::uint8_t>('A' + dice.below(26));
        }
        slot[11] = static_cast<std::uint8_t>("CNDLM"[dice.below(5)]);
        slot[size == 16 ? 12 : 16] = dice.byte();
        slot[size == 16 ? 15 : 17] = static_cast<std::uint8_t>(dice.below(16));
        break;
    }
    return slot;
}

std::string random_answers(Dice& dice)
{
    static const char* const lines[] = {"", "y", "n", "N", " n", "yes", "no", "\t", "Y"};
    std::string text;
    for (std::size_t count = dice.below(60); count > 0; --count) {
        if (dice.below(10) == 0) {
            for (std::size_t n = dice.below(5000); n > 0; --n) {
                const char c = static_cast<char>(dice.byte());
                text += c == '\n' ? 'x' : c;
            }
        } else {
            text += lines[dice.below(std::size(lines))];
        }
        text += '\n';
    }
    if (dice.coin()) {
        text += "n";  // a last line without its line feed
    }
    return text;
}

class RandomTabglean : public ScratchTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomTabglean, KeepsItsPromises)
{
    Dice dice(GetParam());
    static const char* const types[] = {"2", "3", "4", "x", ""};
    for (int run_number = 0; run_number < RUNS_PER_SEED; ++run_number) {
        SCOPED_TRACE("seed " + std::to_string(GetParam()) + " run " + std::to_string(run_number));
        const std::string type = types[dice.below(std::size(types))];
        const bool ii = type == "2";
        const std::size_t intro = ii ? 8 : 32;
        const std::size_t slot = ii ? 16 : 32;
        Bytes bad = dice.bytes(dice.coin() ? dice.below(intro + 1) : intro);
        for (std::size_t n = dice.below(ii ? 40 : 70); n > 0; --n) {
            bad = bad + random_slot(dice, slot);
        }
        bad = bad + dice.bytes(dice.below(slot + 40));
        write("BAD.DBF", bad);
        std::vector<std::string> arguments{"BAD", "OUT", type};
        if (dice.coin()) {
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
        EXPECT_EQ(check.status == 2, check.err.find("\nUnable to") != std::string::npos) << check.err;
        EXPECT_EQ(check.status == 1, check.out.find("verdict: not sound") != std::string::npos) << check.out;
        EXPECT_BYTES_EQ(read("BAD.DBF"), bad);
        if (run.status != 0) {
            continue;
        }
        // A complete header-only table whose every part agrees with its slots.
        const Bytes out = read("OUT.DBF");
        ASSERT_GE(out.size(), intro + 2);
        ASSERT_EQ((out.size() - intro - 2) % slot, 0U);
        const std::size_t fields = (out.size() - intro - 2) / slot;
        ASSERT_TRUE(fields == 0 || intro + fields * slot <= bad.size());
        EXPECT_TRUE(std::equal(out.begin() + static_cast<long>(intro), out.end() - 2,
                               bad.begin() + static_cast<long>(intro)));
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
        const bool terminated = !ii || nonblank >= 32;
        EXPECT_EQ(out[out.size() - 2], terminated ? 0x0D : 0x00);
        EXPECT_EQ(summary_value(run.out, "Record size"), record_size);
        EXPECT_EQ(summary_value(run.out, "Total fields"), ii ? nonblank : fields);
        if (ii) {
            ASSERT_LE(fields, 32U);
            EXPECT_BYTES_EQ(Bytes(out.begin(), out.begin() + 8),
                            fixed_intro2(static_cast<std::uint16_t>(record_size)));
            EXPECT_EQ(summary_value(run.out, "Header size"), 521);
        } else {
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
