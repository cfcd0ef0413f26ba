/*
 * Builds table files in memory, compares byte blocks and sets of files for gtest, and gives tests
 * a scratch directory. Slots and intros are made separately; table3 joins them with the records
 * and works out the header and record sizes from the slots. Numbers wider than a byte are stored
 * low byte first. The comparisons return an AssertionResult whose text points at the difference.
 * ScratchTest makes its directory in SetUp, and its file helpers resolve names under it until
 * TearDown removes it.
 */
#include "table_fixture.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tabkit::test {

// Takes `left` by value, so the caller's block stays as it was and chains such as intro + slots +
// records work on temporaries.
Bytes operator+(Bytes left, const Bytes& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

Bytes bytes_of(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

Bytes repeat(const Bytes& block, std::size_t times)
{
    Bytes all;
    for (std::size_t i = 0; i < times; ++i) {
        all = all + block;
    }
    return all;
}

namespace {

// Pads with NULs to 11 bytes and cuts longer names; a name of exactly 11 characters has no NUL
// behind it.
Bytes name_field(std::string_view name)
{
    Bytes field(11, 0);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 11), field.begin());
    return field;
}

}  // namespace

Bytes slot3(std::string_view name, char type, std::uint8_t length, std::uint8_t decimals)
{
    Bytes slot = name_field(name);
    slot.push_back(static_cast<std::uint8_t>(type));
    // The padding puts the length at offset 16, where table3 reads it back, and the decimals at
    // 17.
    slot.resize(16, 0);
    slot.push_back(length);
    slot.push_back(decimals);
    slot.resize(32, 0);
    return slot;
}

Bytes slot2(std::string_view name, char type, std::uint8_t length, std::uint8_t decimals)
{
    Bytes slot = name_field(name);
    slot.push_back(static_cast<std::uint8_t>(type));
    // Here the length follows the type directly at offset 12, and two zero bytes push the decimals
    // to 15, the last of the 16.
    slot.push_back(length);
    slot.push_back(0);
    slot.push_back(0);
    slot.push_back(decimals);
    return slot;
}

Bytes intro3(std::uint32_t count, std::uint16_t header_size, std::uint16_t record_size,
             std::uint8_t version)
{
    Bytes intro{version, 124, 3, 14};  // last updated 2024-03-14
    // The count fills offsets 4 to 7, the header size 8 and 9, the record size 10 and 11; a header
    // size of 225 becomes E1 00.
    for (int shift = 0; shift < 32; shift += 8) {
        intro.push_back(static_cast<std::uint8_t>(count >> shift));
    }
    intro.push_back(static_cast<std::uint8_t>(header_size));
    intro.push_back(static_cast<std::uint8_t>(header_size >> 8));
    intro.push_back(static_cast<std::uint8_t>(record_size));
    intro.push_back(static_cast<std::uint8_t>(record_size >> 8));
    intro.resize(32, 0);
    return intro;
}

Bytes intro2(std::uint16_t count, std::uint16_t record_size)
{
    // The count sits at offsets 1 and 2 and the record size at 6 and 7; the date between them runs
    // month, day, year, unlike the year-first order of intro3.
    return Bytes{2,
                 static_cast<std::uint8_t>(count),
                 static_cast<std::uint8_t>(count >> 8),
                 3,
                 14,
                 88,
                 static_cast<std::uint8_t>(record_size),
                 static_cast<std::uint8_t>(record_size >> 8)};
}

// `count` is stored as given and not compared with the length of `records`, so a test can build a
// table whose count disagrees with its contents.
Bytes table3(const std::vector<Bytes>& slots, const Bytes& records, std::uint32_t count)
{
    // Starts at 1 for the deletion mark that opens each record; the shop slots then give
    // 1+12+8+8+1+4+6 = 40.
    unsigned record_size = 1;
    Bytes all_slots;
    for (const auto& slot : slots) {
        record_size += slot[16];
        all_slots = all_slots + slot;
    }
    // The 33 is the 32-byte intro plus the terminator. The size must fit 16 bits: 2046 slots give
    // 65505, one more would wrap.
    const auto header_size = static_cast<std::uint16_t>(32 * slots.size() + 33);
    return intro3(count, header_size, static_cast<std::uint16_t>(record_size)) + all_slots +
           Bytes{0x0D} + records + Bytes{0x1A};
}

Bytes fixed_intro3(std::uint16_t header_size, std::uint16_t record_size)
{
    // Set byte by byte: g++ 12 at -O3 takes a list of 12 grown to 32 for an overflow.
    Bytes intro(32, 0);
    intro[0] = 0x03;
    intro[1] = 89;
    intro[2] = 12;
    intro[3] = 25;
    intro[8] = static_cast<std::uint8_t>(header_size);
    intro[9] = static_cast<std::uint8_t>(header_size >> 8);
    intro[10] = static_cast<std::uint8_t>(record_size);
    intro[11] = static_cast<std::uint8_t>(record_size >> 8);
    return intro;
}

Bytes fixed_intro2(std::uint16_t record_size)
{
    return Bytes{0x02, 0, 0, 12, 25, 89, static_cast<std::uint8_t>(record_size),
                 static_cast<std::uint8_t>(record_size >> 8)};
}

Bytes zero_intro(Bytes bytes)
{
    // A block shorter than 32 bytes is zeroed whole instead of being overrun.
    std::fill(bytes.begin(), bytes.begin() + static_cast<long>(std::min<std::size_t>(32, bytes.size())),
              std::uint8_t{0});
    return bytes;
}

namespace {

// "@OFFSET: xx xx [xx] xx", the byte at `at` bracketed, or "(ends)" there.
std::string bytes_around(const Bytes& bytes, std::size_t at)
{
    constexpr std::size_t SPAN = 8;
    // Stops at 0 because the unsigned subtraction would wrap; for `at` = 20 the text starts with
    // "@12:" and runs through byte 28.
    const std::size_t from = at > SPAN ? at - SPAN : 0;
    std::string text = std::string("@").append(std::to_string(from)).append(":");
    for (std::size_t i = from; i < std::min(bytes.size(), at + SPAN + 1); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, i == at ? " [%02x]" : " %02x", bytes[i]);
        text += hex;
    }
    if (at >= bytes.size()) {
        text += " (ends)";
    }
    return text;
}

}  // namespace

::testing::AssertionResult same_bytes(const char* actual_text, const char* expected_text,
                                      const Bytes& actual, const Bytes& expected)
{
    // The form with both ends stops at the end of the shorter block. If 3 bytes match the start of
    // 5, the offset is 3 and the actual side shows "(ends)".
    const auto [left, right] =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (left == actual.end() && right == expected.end()) {
        return ::testing::AssertionSuccess();
    }
    const auto at = static_cast<std::size_t>(left - actual.begin());
    return ::testing::AssertionFailure()
           << actual_text << " (" << actual.size() << " bytes) and " << expected_text << " ("
           << expected.size() << " bytes) differ first at offset " << at << "\n  actual   "
           << bytes_around(actual, at) << "\n  expected " << bytes_around(expected, at);
}

::testing::AssertionResult same_files(const char* actual_text, const char* expected_text,
                                      const std::map<std::string, Bytes>& actual,
                                      const std::map<std::string, Bytes>& expected)
{
    std::string names;
    for (const auto& [name, bytes] : actual) {
        if (expected.count(name) == 0) {
            names += " " + name + " (not expected)";
        }
    }
    for (const auto& [name, bytes] : expected) {
        if (actual.count(name) == 0) {
            names += " " + name + " (missing)";
        }
    }
    // Name differences are reported before contents are compared; past this point both maps hold
    // the same names, so expected.at() below finds each one.
    if (!names.empty()) {
        return ::testing::AssertionFailure()
               << actual_text << " and " << expected_text << " differ in their files:" << names;
    }
    for (const auto& [name, bytes] : actual) {
        const auto result = same_bytes(("file " + name).c_str(), "as expected", bytes, expected.at(name));
        if (!result) {
            return result;
        }
    }
    return ::testing::AssertionSuccess();
}

std::string tabmend_path()
{
    return TABMEND_PATH;
}

std::string tabglean_path()
{
    return TABGLEAN_PATH;
}

std::string tabcheck_path()
{
    return TABCHECK_PATH;
}

std::string tabrescue_path()
{
    return TABRESCUE_PATH;
}

std::string tabexport_path()
{
    return TABEXPORT_PATH;
}

std::filesystem::path sample_path(const std::string& name)
{
    return std::filesystem::path(SAMPLES_DIR) / name;
}

void ScratchTest::SetUp()
{
    // A writable array, since mkdtemp replaces the X's in place and returns a pointer to it.
    char name_template[] = "/tmp/tabkit-test-XXXXXX";
    const char* made = mkdtemp(name_template);
    if (made == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = made;
    // mkdtemp creates the directory with mode 0700, which would keep a run without root rights
    // out.
    chmod(made, 0755);
}

void ScratchTest::TearDown()
{
    std::filesystem::remove_all(dir_);
}

void ScratchTest::write(const std::string& name, const Bytes& bytes) const
{
    // Binary mode keeps the bytes as they are; the stream closes on return, so a program started
    // afterwards reads the full file.
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ScratchTest::read(const std::string& name) const
{
    std::ifstream in(path(name), std::ios::binary);
    // The stream buffer iterators skip no whitespace. A file that cannot be opened reads as an
    // empty block, so exists() is needed to tell a missing file from an empty one.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tabkit::test
