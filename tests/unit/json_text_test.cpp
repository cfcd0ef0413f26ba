// The JSON report's text: valid UTF-8 whatever the bytes, escaped as JSON
// needs, and objects and arrays built of values.
#include <string>

#include <gtest/gtest.h>

#include "json_text.h"
#include "table_fixture.h"

namespace tabkit {
namespace {

struct Utf8Case {
    const char* label;
    std::string bytes;
    std::string text;
};

class Utf8Visible : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Visible, KeepsTextAndWritesOtherBytesAsEscapes)
{
    EXPECT_EQ(utf8_visible(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Utf8Visible,
    ::testing::Values(Utf8Case{"ascii", "ORDERS.DBF", "ORDERS.DBF"},
                      Utf8Case{"two_three_and_four_bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                               "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                      Utf8Case{"control_bytes", std::string("a\x01\x1B\x7F", 4) + std::string(1, '\0'),
                               "a\\x01\\x1B\\x7F\\x00"},
                      Utf8Case{"a_latin_1_byte", "caf\xE9.dbf", "caf\\xE9.dbf"},
                      // U+009B is a terminal's CSI; U+00A0, the first character past the controls, is text.
                      Utf8Case{"controls_of_two_bytes", "\xC2\x9B" "2J \xC2\x80 \xC2\xA0", "\\xC2\\x9B2J \\xC2\\x80 \xC2\xA0"},
                      Utf8Case{"a_stray_continuation_byte", "\x80x", "\\x80x"},
                      Utf8Case{"cut_short", "\xE2\x82", "\\xE2\\x82"},
                      Utf8Case{"overlong", "\xC0\xAF", "\\xC0\\xAF"},
                      Utf8Case{"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
                      Utf8Case{"past_the_last_code_point", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}),
    test::LabelName{});

TEST(JsonText, StringsQuotedAndEscaped)
{
    EXPECT_EQ(json_string("it's \"T\" in C:\\DATA"), "\"it's \\\"T\\\" in C:\\\\DATA\"");
    // The escape of a control byte is text: its backslash escaped in turn.
    EXPECT_EQ(json_string("\t"), "\"\\\\x09\"");
    EXPECT_EQ(json_string(""), "\"\"");
}

TEST(JsonText, ValuesObjectsAndArrays)
{
    EXPECT_EQ(json_number(-5), "-5");
    EXPECT_EQ(json_number(4294967296), "4294967296");
    EXPECT_EQ(json_bool(true), "true");
    EXPECT_EQ(json_object({}), "{}");
    EXPECT_EQ(json_array({}), "[]");
    EXPECT_EQ(json_object({{"a", json_number(1)}, {"b", json_array({json_string("x"), JSON_NULL})}}),
              "{\"a\":1,\"b\":[\"x\",null]}");
}

}  // namespace
}  // namespace tabkit
