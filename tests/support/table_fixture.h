// Small tables built byte by byte for the tests, and a scratch directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "program_texts.h"

namespace tabkit::test {

using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes left, const Bytes& right);
Bytes bytes_of(std::string_view text);
Bytes repeat(const Bytes& block, std::size_t times);

// A dBASE III/IV slot (32 bytes) and a dBASE II slot (16 bytes).
Bytes slot3(std::string_view name, char type, std::uint8_t length, std::uint8_t decimals = 0);
Bytes slot2(std::string_view name, char type, std::uint8_t length, std::uint8_t decimals = 0);

// Intros with the given count, sizes and version, other bytes as given or 0.
Bytes intro3(std::uint32_t count, std::uint16_t header_size, std::uint16_t record_size,
             std::uint8_t version = 3);
Bytes intro2(std::uint16_t count, std::uint16_t record_size);

// A III/IV table: intro, slots, terminator, then the records and an EOF marker.
Bytes table3(const std::vector<Bytes>& slots, const Bytes& records, std::uint32_t count);

// The intros tabglean writes: fixed date 1989-12-25, count 0, the sizes given.
Bytes fixed_intro3(std::uint16_t header_size, std::uint16_t record_size);
Bytes fixed_intro2(std::uint16_t record_size);

// The bytes with their first 32, a III/IV intro, zeroed.
Bytes zero_intro(Bytes bytes);

// For EXPECT_BYTES_EQ: equal blocks pass; else the sizes, the first offset at
// which they differ and a few bytes around it in both.
::testing::AssertionResult same_bytes(const char* actual_text, const char* expected_text,
                                      const Bytes& actual, const Bytes& expected);

// Files by name with their bytes: the names that differ, then same_bytes of the first file
// whose bytes differ.
::testing::AssertionResult same_files(const char* actual_text, const char* expected_text,
                                      const std::map<std::string, Bytes>& actual,
                                      const std::map<std::string, Bytes>& expected);

// The expected block may hold commas (braced bytes).
#define EXPECT_BYTES_EQ(actual, ...) \
    EXPECT_PRED_FORMAT2(::tabkit::test::same_bytes, actual, (__VA_ARGS__))
#define EXPECT_FILES_EQ(actual, expected) \
    EXPECT_PRED_FORMAT2(::tabkit::test::same_files, actual, expected)

// Names each case of a table after its `label`.
struct LabelName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.label;
    }
};

// The path of a program built beside the tests.
std::string tabmend_path();
std::string tabglean_path();
std::string tabcheck_path();
std::string tabrescue_path();
std::string tabexport_path();

// The shipped sample tables, by name ("CUSTSND.DBF").
std::filesystem::path sample_path(const std::string& name);

// Each test gets a fresh directory, readable by everyone so that a run as
// nobody can reach it; it is removed afterwards.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    std::string dir() const { return dir_.string(); }
    void write(const std::string& name, const Bytes& bytes) const;
    Bytes read(const std::string& name) const;
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

private:
    std::filesystem::path dir_;
};

}  // namespace tabkit::test
