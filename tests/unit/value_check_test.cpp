// What each field type allows its values to hold, value by value: the
// evidence the placement weighs layouts by, so a value read wrongly as
// failing would move the records, and one read wrongly as parsing would hide
// records read out of step.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "value_check.h"

namespace tabkit {
namespace {

struct ValueCase {
    const char* label;
    char type;
    std::string bytes;  // the value as the record holds it, its length the field's
    ValueVerdict verdict;
};

class ValueChecks : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueChecks, ReadAsTheTypeSays)
{
    const ValueCase& c = GetParam();
    RecordField field;
    field.type = c.type;
    field.length = static_cast<std::uint32_t>(c.bytes.size());
    const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(check_value(field, bytes), c.verdict);
}

constexpr ValueVerdict parses = ValueVerdict::parses;
constexpr ValueVerdict fails = ValueVerdict::fails;
constexpr ValueVerdict unchecked = ValueVerdict::unchecked;

INSTANTIATE_TEST_SUITE_P(
    Values, ValueChecks,
    ::testing::Values(
        ValueCase{"number_right_aligned", 'N', "   42", parses},
        ValueCase{"number_signed_with_point", 'N', " -1.50", parses},
        ValueCase{"number_decimal_comma", 'N', "  3,25", parses},
        ValueCase{"number_point_first", 'N', "   .5", parses},
        ValueCase{"number_exponent", 'F', " 1.5E+03", parses},
        ValueCase{"number_exponent_without_digits", 'F', "  1.5E+", fails},
        ValueCase{"number_exponent_alone", 'N', "    E3", fails},
        ValueCase{"number_blank", 'N', "     ", parses},
        ValueCase{"number_nuls", 'N', std::string(5, '\0'), parses},
        ValueCase{"number_overflow_stars", 'N', "*****", parses},
        ValueCase{"number_stars_and_digit", 'N', "**1**", fails},
        ValueCase{"number_blank_inside", 'N', " 1 2 ", fails},
        ValueCase{"number_sign_alone", 'N', "    -", fails},
        ValueCase{"number_two_points", 'N', " 1.2.3", fails},
        ValueCase{"number_letters", 'N', "  12a", fails},
        ValueCase{"date_whole", 'D', "20240314", parses},
        ValueCase{"date_blank", 'D', "        ", parses},
        ValueCase{"date_zeros", 'D', "00000000", parses},
        ValueCase{"date_month_13", 'D', "20241314", fails},
        ValueCase{"date_day_32", 'D', "20240132", fails},
        ValueCase{"date_day_0", 'D', "20240100", fails},
        ValueCase{"date_letters", 'D', "2024O314", fails},
        ValueCase{"date_blank_inside", 'D', "2024 314", fails},
        ValueCase{"date_of_other_length", 'D', "2024031", unchecked},
        ValueCase{"logical_true", 'L', "T", parses},
        ValueCase{"logical_small_no", 'L', "n", parses},
        ValueCase{"logical_unknown", 'L', "?", parses},
        ValueCase{"logical_blank", 'L', " ", parses},
        ValueCase{"logical_nul", 'L', std::string(1, '\0'), parses},
        ValueCase{"logical_other_letter", 'L', "X", fails},
        ValueCase{"logical_digit", 'L', "1", fails},
        ValueCase{"logical_of_two_bytes", 'L', "TT", unchecked},
        ValueCase{"memo_block_number", 'M', "        12", parses},
        ValueCase{"memo_blank", 'M', "          ", parses},
        ValueCase{"memo_letters", 'M', "      12ab", fails},
        ValueCase{"memo_binary_of_four", 'M', std::string("\x01\x00\x00\x00", 4), unchecked},
        ValueCase{"general_block_number", 'G', "         7", parses},
        ValueCase{"picture_signed", 'P', "        -7", fails},
        ValueCase{"character_anything", 'C', "\x01\xFFz", unchecked},
        ValueCase{"integer_binary", 'I', "abcd", unchecked}),
    [](const ::testing::TestParamInfo<ValueCase>& row) { return std::string(row.param.label); });

// A record's values scored field by field: a field past the record's end
// stops the scoring, blanks parse but show no layout, and the layout holds
// while at most one value in twenty fails.
TEST(ValueScores, CountCheckedParsedAndShown)
{
    const std::vector<RecordField> fields = {
        {"NAME", 'C', 1, 4}, {"COUNT", 'N', 5, 3}, {"BORN", 'D', 8, 8}, {"OK", 'L', 16, 1}, {"PAST", 'N', 17, 2}};
    // The flag, the name, the count shown, the date blank, the logical failing.
    const std::string text = std::string(" ") + "Ada " + "  4" + std::string(8, ' ') + "X";
    const std::vector<std::uint8_t> record(text.begin(), text.end());
    ValueScore score;
    score_record(fields, record, score);
    EXPECT_EQ(score.checked, 3);
    EXPECT_EQ(score.parsed, 2);
    EXPECT_EQ(score.shown, 1);
    EXPECT_FALSE(values_parse(fields, record));
    EXPECT_EQ(parse_percent(score), 66);

    EXPECT_TRUE(values_agree(ValueScore{20, 19, 19}));
    EXPECT_FALSE(values_agree(ValueScore{20, 18, 18}));
    EXPECT_TRUE(values_agree(ValueScore{}));
    EXPECT_EQ(parse_percent(ValueScore{}), 100);
}

// The blanks and NULs around a value go, those inside it stay.
TEST(ValueScores, TrimmedKeepsTheInside)
{
    const std::string text = std::string("\0 a b ", 6) + std::string(1, '\0');
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const std::span<const std::uint8_t> inside = trimmed(bytes);
    EXPECT_EQ(std::string(inside.begin(), inside.end()), "a b");
    EXPECT_TRUE(trimmed(std::vector<std::uint8_t>(3, ' ')).empty());
}

}  // namespace
}  // namespace tabkit
