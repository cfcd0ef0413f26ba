// Binary values of Visual FoxPro decoded at their extremes: every bit pattern
// has its text, and none is reached by arithmetic that overflows.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record_decoding.h"
#include "table_fixture.h"

namespace tabkit {
namespace {

struct BinaryCase {
    const char* label;
    char type;
    std::vector<std::uint8_t> bytes;
    std::string text;
};

class BinaryValues : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryValues, DecodeAtTheirExtremes)
{
    const BinaryCase& c = GetParam();
    RecordField field;
    field.type = c.type;
    field.length = static_cast<std::uint32_t>(c.bytes.size());
    const FieldValue value = decode_value(field, c.bytes);
    EXPECT_EQ(value.text, c.text);
    EXPECT_FALSE(value.blank);
}

const std::vector<std::uint8_t> LOWEST_64{0, 0, 0, 0, 0, 0, 0, 0x80};
const std::vector<std::uint8_t> HIGHEST_64{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};

INSTANTIATE_TEST_SUITE_P(
    Rows, BinaryValues,
    ::testing::Values(
        // -2^63 ten-thousandths: its magnitude has no signed 64-bit form.
        BinaryCase{"currency_lowest", 'Y', LOWEST_64, "-922337203685477.5808"},
        BinaryCase{"currency_highest", 'Y', HIGHEST_64, "922337203685477.5807"},
        BinaryCase{"currency_minus_one_unit", 'Y', std::vector<std::uint8_t>(8, 0xFF), "-0.0001"},
        BinaryCase{"integer_lowest", 'I', {0, 0, 0, 0x80}, "-2147483648"},
        BinaryCase{"integer_highest", 'I', {0xFF, 0xFF, 0xFF, 0x7F}, "2147483647"},
        BinaryCase{"double_lowest", 'B', {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF}, "-1.79769313486232e+308"},
        BinaryCase{"double_not_a_number", 'B', {0, 0, 0, 0, 0, 0, 0xF8, 0x7F}, "nan"},
        // The day and the milliseconds both at their highest: a date far past any calendar's use.
        BinaryCase{"datetime_highest", 'T', std::vector<std::uint8_t>(8, 0xFF), "11754508-12-13 1193:02:47"}),
    test::LabelName{});

}  // namespace
}  // namespace tabkit
