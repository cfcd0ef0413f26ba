/*
 * Checks a table's record count in three stages: reading it from a text argument, estimating it
 * from file, header and record size, and storing it in the header's bytes. The parsing and storing
 * tests run over rows of input and expected result, the estimate over direct calls. No state is
 * shared, so each row stands alone. Negative counts appear in all three stages.
 */
#include "record_count.h"

#include <gtest/gtest.h>

#include <array>

namespace tabkit {
namespace {

struct CountCase {
    const char* argument;
    std::int32_t count;
};

class RecordCountArgument : public ::testing::TestWithParam<CountCase> {};

TEST_P(RecordCountArgument, ReadsDecimalModulo2To32)
{
    EXPECT_EQ(parse_record_count(GetParam().argument), GetParam().count);
}

// Leading whitespace and one sign are accepted, then digits up to the first other character.
// Without a digit there the result is 0, as for "- 5" and "+-5". Larger values wrap: 4294967297 -
// 4294967296 = 1.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RecordCountArgument,
    ::testing::Values(CountCase{"100", 100}, CountCase{"abc", 0}, CountCase{"", 0},
                      CountCase{"12abc", 12}, CountCase{"+12", 12}, CountCase{"5?", 5},
                      CountCase{"-5", -5}, CountCase{" \t\n\v\f\r42", 42}, CountCase{"- 5", 0},
                      CountCase{"+-5", 0}, CountCase{"2147483647", 2147483647},
                      CountCase{"2147483648", -2147483647 - 1}, CountCase{"4294967295", -1},
                      CountCase{"4294967296", 0}, CountCase{"4294967297", 1},
                      CountCase{"-4294967295", 1}, CountCase{"-2147483648", -2147483647 - 1},
                      CountCase{"99999999999999999999", 1661992959}));

TEST(RecordEstimate, TruncatesTowardZero)
{
    EXPECT_EQ(estimate_records(2163, 162, 20), 100);
    // (100 - 162) / 20 is -3.1, cut to -3 where rounding down would give -4.
    EXPECT_EQ(estimate_records(100, 162, 20), -3);
    EXPECT_EQ(estimate_records(162, 162, 20), 0);
    EXPECT_EQ(estimate_records(181, 162, 20), 0);
    EXPECT_EQ(estimate_records(182, 162, 20), 1);
    EXPECT_EQ(estimate_records(0, 65535, 1), -65535);
    EXPECT_EQ(estimate_records(std::int64_t{5} << 30, 33, 1), (std::int64_t{5} << 30) - 33);
}

struct StoreCase {
    TableLayout layout;
    std::int32_t count;
    std::array<std::uint8_t, 4> bytes;  // the count field; II uses the first two
};

class StoreRecordCount : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreRecordCount, FillsOnlyTheCountBytes)
{
    const StoreCase& c = GetParam();
    std::array<std::uint8_t, 12> header{};
    // With 0xAA as filler, a zero stored in the count differs from an untouched byte, and a write
    // outside the field shows up.
    header.fill(0xAA);
    store_record_count(c.layout, c.count, header);
    std::array<std::uint8_t, 12> expected{};
    expected.fill(0xAA);
    const CountField field = record_count_field(c.layout);
    std::copy_n(c.bytes.begin(), field.width, expected.begin() + static_cast<long>(field.offset));
    EXPECT_EQ(header, expected);
}

// Negative counts are not plain two's complement: each byte is the remainder of a division by 256
// that truncates toward zero. -257 leaves -1 (0xFF) and quotient -1 (0xFF again), then zeros.
// Layout II keeps two bytes, so 70000 (0x11170) becomes 0x70, 0x11.
INSTANTIATE_TEST_SUITE_P(
    Counts, StoreRecordCount,
    ::testing::Values(
        StoreCase{TableLayout::III_IV, 100, {0x64, 0, 0, 0}},
        StoreCase{TableLayout::III_IV, 0x12345678, {0x78, 0x56, 0x34, 0x12}},
        StoreCase{TableLayout::III_IV, 2147483647, {0xFF, 0xFF, 0xFF, 0x7F}},
        StoreCase{TableLayout::III_IV, -1, {0xFF, 0, 0, 0}},
        StoreCase{TableLayout::III_IV, -3, {0xFD, 0, 0, 0}},
        StoreCase{TableLayout::III_IV, -5, {0xFB, 0, 0, 0}},
        StoreCase{TableLayout::III_IV, -256, {0, 0xFF, 0, 0}},
        StoreCase{TableLayout::III_IV, -257, {0xFF, 0xFF, 0, 0}},
        StoreCase{TableLayout::III_IV, -65536, {0, 0, 0xFF, 0}},
        StoreCase{TableLayout::III_IV, -16777216, {0, 0, 0, 0xFF}},
        StoreCase{TableLayout::III_IV, -2147483647 - 1, {0, 0, 0, 0x80}},
        StoreCase{TableLayout::II, 3, {3, 0}},
        StoreCase{TableLayout::II, 65535, {0xFF, 0xFF}},
        StoreCase{TableLayout::II, 70000, {0x70, 0x11}},
        StoreCase{TableLayout::II, -1, {0xFF, 0}},
        StoreCase{TableLayout::II, -257, {0xFF, 0xFF}}));

}  // namespace
}  // namespace tabkit
