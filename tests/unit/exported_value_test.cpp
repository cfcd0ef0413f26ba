// tabexport's values from field bytes: each type's forms, blanks as null,
// and the bytes that do not read as their type as null with a problem.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export_output.h"
#include "exported_value.h"
#include "table_fixture.h"

namespace tabkit {
namespace {

// One row of the table: a field type and its raw bytes, then the kind, text and problem flag they
// must give. The bytes also set the field's width, so padding in a row is part of what it checks.
struct ValueCase {
    const char* label;
    char type;
    std::string bytes;
    ExportKind kind;
    std::string text;
    bool problem;
};

// Decimals stay 0 unless a caller passes them, and the cases here do not. That "  1.50" still
// comes out as "1.50" therefore shows that the digits behind the point come from the bytes, not
// from the field's stated decimals.
RecordField field_of(char type, std::size_t length, std::uint8_t decimals = 0)
{
    RecordField field;
    field.name = "F";
    field.type = type;
    field.length = static_cast<std::uint32_t>(length);
    field.decimals = decimals;
    return field;
}

// Writes the low byte first and drops what does not fit: 41 in four bytes is 29 00 00 00 in hex.
// The size must not pass 8, as a shift by 64 bits or more is undefined.
std::string little(std::uint64_t value, std::size_t size)
{
    std::string bytes;
    for (std::size_t k = 0; k < size; ++k) {
        // The shift binds tighter than the mask, so this takes byte k of the value and then cuts
        // it to eight bits.
        bytes += static_cast<char>(value >> (8 * k) & 0xFF);
    }
    return bytes;
}

std::string double_bytes(double number)
{
    std::uint64_t raw = 0;
    // Copying the bits keeps the number's exact pattern, where a cast would convert its value and
    // lose the fraction of 0.1.
    std::memcpy(&raw, &number, sizeof raw);
    return little(raw, 8);
}

class ExportedValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ExportedValue, ReadsAsItsType)
{
    const ValueCase& c = GetParam();
    // The pointer looks into the parameter's own string, which outlives the call; the span made
    // from it owns nothing.
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    const ExportValue value = exported_value(field_of(c.type, c.bytes.size()), {data, c.bytes.size()}, TextForm{});
    EXPECT_EQ(value.kind, c.kind);
    EXPECT_EQ(value.text, c.text);
    EXPECT_EQ(value.problem, c.problem);
}

const ExportKind N = ExportKind::number;
const ExportKind Z = ExportKind::null;

// Null comes in two forms, told apart by the problem flag alone: blanks or an unset value give
// false, bytes that do not read as their type give true. The binary rows can be worked by hand:
// 0xFFFFFFFE as a signed 32-bit number is -2, currency counts ten-thousandths, so 12345678 is
// 1234.5678, and a datetime is a Julian day number followed by milliseconds since midnight, so
// 3723004 is 1 hour, 2 minutes, 3 seconds and 4 milliseconds.
INSTANTIATE_TEST_SUITE_P(
    Values, ExportedValue,
    ::testing::Values(
        ValueCase{"number_as_written", 'N', "  1.50", N, "1.50", false},
        ValueCase{"number_point_first", 'N', "  -.5", N, "-0.5", false},
        ValueCase{"number_plus_and_zeros", 'N', "+0070", N, "70", false},
        ValueCase{"number_zero", 'N', "   0", N, "0", false},
        ValueCase{"number_point_last", 'F', "  5.", N, "5", false},
        ValueCase{"number_exponent", 'F', " 1.5e+03", N, "1.5E+03", false},
        ValueCase{"number_blank", 'N', "      ", Z, "", false},
        ValueCase{"number_asterisks", 'N', "**    ", Z, "", true},
        ValueCase{"number_blanks_inside", 'N', "0   . ", Z, "", true},
        ValueCase{"number_nuls", 'N', std::string(4, '\0'), Z, "", true},
        ValueCase{"number_two_points", 'N', "1.2.3", Z, "", true},
        ValueCase{"number_exponent_without_digits", 'F', "1.5E", Z, "", true},
        ValueCase{"date", 'D', "20240229", ExportKind::date, "2024-02-29", false},
        ValueCase{"date_no_leap_day", 'D', "20230229", Z, "", true},
        ValueCase{"date_month_13", 'D', "20241399", Z, "", true},
        ValueCase{"date_zeros", 'D', "00000000", Z, "", false},
        ValueCase{"date_blank", 'D', "        ", Z, "", false},
        ValueCase{"date_letters", 'D', "2024AB01", Z, "", true},
        ValueCase{"logical_t", 'L', "t", ExportKind::logical, "true", false},
        ValueCase{"logical_y", 'L', "Y", ExportKind::logical, "true", false},
        ValueCase{"logical_n", 'L', "n", ExportKind::logical, "false", false},
        ValueCase{"logical_unset", 'L', "?", Z, "", false},
        ValueCase{"logical_blank", 'L', " ", Z, "", false},
        ValueCase{"logical_other", 'L', "X", Z, "", true},
        ValueCase{"integer", 'I', little(0xFFFFFFFE, 4), N, "-2", false},
        ValueCase{"autoincrement", '+', little(41, 4), N, "41", false},
        ValueCase{"currency", 'Y', little(12345678, 8), N, "1234.5678", false},
        ValueCase{"currency_negative", 'Y', little(static_cast<std::uint64_t>(-5), 8), N, "-0.0005", false},
        ValueCase{"double_shortest", 'B', double_bytes(0.1), N, "0.1", false},
        ValueCase{"double_whole", 'B', double_bytes(-3.0), N, "-3", false},
        ValueCase{"datetime", 'T', little(2451545, 4) + little(43200000, 4), ExportKind::datetime,
                  "2000-01-01T12:00:00", false},
        ValueCase{"datetime_milliseconds", 'T', little(2460311, 4) + little(3723004, 4), ExportKind::datetime,
                  "2024-01-01T01:02:03.004", false},
        ValueCase{"datetime_blank", 'T', std::string(8, '\0'), Z, "", false},
        ValueCase{"memo_digits", 'M', "         7", ExportKind::memo, "7", false},
        ValueCase{"memo_binary_pointer", 'M', little(12, 4), ExportKind::memo, "12", false},
        ValueCase{"memo_none", 'M', std::string(4, '\0'), Z, "", false},
        ValueCase{"memo_garbage", 'M', "    7x    ", Z, "", true},
        ValueCase{"text_trailing_blanks_cut", 'C', " lead  \0 ", ExportKind::text, " lead", false},
        ValueCase{"text_blank", 'C', "    ", Z, "", false}),
    test::LabelName());

TEST(ExportedText, CodePageOrUtf8OrLatin1)
{
    const TextEncoding page1252 = text_encoding(0x03, CodePageFile{});
    // The byte 0x80 shows that the code page was used: it is the euro sign in page 1252 but a
    // control character in Latin-1. The byte 0xE9 is the same letter in both and could not tell
    // them apart.
    EXPECT_EQ(text_as_utf8("Caf\xE9 \x80", page1252), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(text_as_utf8("Caf\xC3\xA9", TextEncoding{}), "Caf\xC3\xA9");  // UTF-8 stays
    EXPECT_EQ(text_as_utf8("Caf\xE9", TextEncoding{}), "Caf\xC3\xA9");      // else Latin-1, no byte lost
    const std::string bytes = "ab  ";
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // With the second member of the text form set, trailing blanks stay. The default form cuts
    // them.
    EXPECT_EQ(exported_value(field_of('C', 4), {data, 4}, TextForm{TextEncoding{}, true}).text, "ab  ");
}

TEST(ExportedText, VaryingLengthsByTheNullFlags)
{
    // The length is given because the bytes hold a NUL, at which a plain literal would end. The
    // last byte, 3, is the length of the value: "ab" and one blank.
    const std::string bytes("ab  \0\x03", 6);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The flag set: the last byte holds the length, blanks within it kept.
    EXPECT_EQ(exported_value(field_of('V', 6), {data, 6}, TextForm{}, true).text, "ab ");
    // The same bytes under type Q give the same three bytes, but as the kind for raw bytes instead
    // of text.
    const ExportValue binary = exported_value(field_of('Q', 6), {data, 6}, TextForm{}, true);
    EXPECT_EQ(binary.kind, ExportKind::bytes);
    EXPECT_EQ(binary.text, "ab ");
    // Not set: the field full, read as text.
    EXPECT_EQ(exported_value(field_of('V', 4), {data, 4}, TextForm{}, false).text, "ab");
    // A length past the field's is no value.
    const std::string wrong("ab\x09", 3);
    // The last byte claims 9 bytes in a field of 3, so it must be reported and not used to read
    // past the field.
    EXPECT_TRUE(exported_value(field_of('V', 3), {reinterpret_cast<const std::uint8_t*>(wrong.data()), 3}, TextForm{}, true)
                    .problem);
}

TEST(ExportedText, SignificantDigits)
{
    // Zeros before the first other digit do not count, nor do zeros that end a fraction, so "0.10"
    // has one. The zeros of "100" do count, and an exponent adds nothing.
    EXPECT_EQ(significant_digits("0.10"), 1);
    EXPECT_EQ(significant_digits("-123.45"), 5);
    EXPECT_EQ(significant_digits("0.00123"), 3);
    EXPECT_EQ(significant_digits("100"), 3);
    EXPECT_EQ(significant_digits("1.5E+30"), 2);
    EXPECT_EQ(significant_digits("1234567890123456.1"), 17);
}

TEST(ExportedText, CsvAndJsonPieces)
{
    std::string line;
    append_csv_field(line, "plain");
    // The field writer adds no separator, so the caller puts the commas in. An empty text is
    // written as a pair of quotes, not as a bare gap.
    line += ',';
    append_csv_field(line, "a \"b\", c\nd");
    line += ',';
    append_csv_field(line, "");
    EXPECT_EQ(line, "plain,\"a \"\"b\"\", c\nd\",\"\"");
    line.clear();
    // The ten bytes include control bytes, which become escapes, and a two-byte UTF-8 letter,
    // which must pass unchanged.
    append_json_string(line, std::string("q\"\\\n\r\t\x01\x7F\xC3\xA9", 10));
    EXPECT_EQ(line, "\"q\\\"\\\\\\n\\r\\t\\u0001\\u007f\xC3\xA9\"");
    EXPECT_EQ(base64(""), "");
    // One, two and three bytes cover each padding: two equals signs, one, and none.
    EXPECT_EQ(base64("f"), "Zg==");
    EXPECT_EQ(base64("fo"), "Zm8=");
    EXPECT_EQ(base64("foo"), "Zm9v");
    EXPECT_EQ(base64(std::string("\xFF\x00\x10", 3)), "/wAQ");
}

// The rows CSV and JSON Lines write straight from the record's bytes are the
// rows written from the values read one by one, byte for byte.
std::string row_text(ExportFormat format, const std::vector<std::pair<char, std::string>>& fields, bool straight,
                     const TextForm& form)
{
    std::FILE* file = std::tmpfile();
    ExportOutput output;
    output.format = format;
    output.file = file;
    for (const auto& [type, bytes] : fields) {
        // The columns must stand before the output begins, since the header line names them.
        // Fields of the same type share a name here, which does no harm to the comparison.
        output.columns.push_back({std::string("F") + type, ColumnType::text, static_cast<std::uint32_t>(bytes.size())});
    }
    EXPECT_TRUE(begin_output(output, "", "T"));
    std::vector<ExportValue> values;
    // The straight way opens the row first and writes each field as the loop meets it. The other
    // way gathers the values and writes the whole row after the loop.
    if (straight) {
        EXPECT_TRUE(begin_row(output, 7, false));
    }
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const auto& [type, bytes] = fields[k];
        const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (straight) {
            EXPECT_NE(put_field_value(output, k, type, data, form), PutValue::other);
        } else {
            values.push_back(exported_value(field_of(type, bytes.size()), data, form));
        }
    }
    EXPECT_TRUE(straight ? end_row(output) : write_row(output, 7, false, values));
    EXPECT_TRUE(end_output(output));
    // The position after the last write is the length of the output, so it has to be taken before
    // the rewind.
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    // A stream open for both must be repositioned between writing and reading.
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    return text;
}

TEST(ExportedRow, StraightFromTheBytesAsFromTheValues)
{
    // Strings with a NUL inside carry their length, or they would end there. The texts also run
    // past eight bytes and to exactly twenty-four, and mix plain bytes with ones that need
    // quoting, escaping or conversion.
    const std::vector<std::pair<char, std::string>> fields = {
        {'N', "  1.50"}, {'N', "  -.5"}, {'N', "+0070"}, {'F', " 1.5e+03"}, {'N', "      "}, {'N', "**    "},
        {'N', std::string(4, '\0')}, {'N', "0   . "}, {'N', " 12345678901234567"}, {'N', "1234567890.12345"},
        {'D', "20240229"}, {'D', "20241399"}, {'D', "        "}, {'L', "t"}, {'L', "?"}, {'L', "X"},
        {'C', "plain text   "}, {'C', "a \"b\", c\nd"}, {'C', "    "}, {'C', std::string(" lead  \0 ", 9)},
        {'C', "Caf\xE9 \x80 and on, past eight bytes"}, {'C', std::string("tab\tnul\0bel\x07 \x7F\\", 15)},
        {'C', "twenty-four plain bytes!"}, {'C', "Caf\xC3\xA9"}};
    const TextForm page1252{text_encoding(0x03, CodePageFile{}), false};
    for (const ExportFormat format : {ExportFormat::csv, ExportFormat::jsonl}) {
        for (const TextForm& form : {TextForm{}, TextForm{TextEncoding{}, true}, page1252}) {
            EXPECT_EQ(row_text(format, fields, true, form), row_text(format, fields, false, form));
        }
    }
    // Comparing the two ways cannot catch a mistake both make, so these two rows are spelled out.
    // In JSON the number of 17 digits stands in quotes, as text, because a double does not hold
    // every such number exactly.
    const std::string json = row_text(ExportFormat::jsonl, {{'N', " 12345678901234567"}, {'D', "20240229"}, {'C', "x,\""}},
                                      true, TextForm{});
    EXPECT_EQ(json, "{\"_record\":7,\"FN\":\"12345678901234567\",\"FD\":\"2024-02-29\",\"FC\":\"x,\\\"\"}\n");
    const std::string csv = row_text(ExportFormat::csv, {{'N', " 0012"}, {'L', "F"}, {'C', "x,\""}}, true, TextForm{});
    EXPECT_EQ(csv, "_record,FN,FL,FC\n7,12,false,\"x,\"\"\"\n");
}

// Record numbers counted on digit by digit past each 9, and any other
// number written anew.
TEST(ExportedRow, RecordNumbersInDigits)
{
    // Without columns each line holds the record number alone, so the output can be compared with
    // a plain list of numbers.
    std::FILE* file = std::tmpfile();
    ExportOutput output;
    output.format = ExportFormat::csv;
    output.file = file;
    ASSERT_TRUE(begin_output(output, "", "T"));
    std::string expected = "_record\n";
    // The list mixes steps of one with jumps. 9 to 10, 99 to 100 and 999 to 1000 each gain a
    // digit, and 1001 to 7 goes back to a shorter number, where leftover digits would show.
    for (const std::int64_t record : {1, 2, 8, 9, 10, 11, 99, 100, 101, 998, 999, 1000, 1001, 7, 123456789, 1234567890}) {
        ASSERT_TRUE(begin_row(output, record, false) && end_row(output));
        expected += std::to_string(record) + "\n";
    }
    // Starts with a jump down from ten digits to four, then counts through 9999 to 10000, where
    // the carry runs through every digit.
    for (std::int64_t record = 9990; record <= 10010; ++record) {
        ASSERT_TRUE(begin_row(output, record, false) && end_row(output));
        expected += std::to_string(record) + "\n";
    }
    ASSERT_TRUE(end_output(output));
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    EXPECT_EQ(text, expected);
}

}  // namespace
}  // namespace tabkit
