// Fields rebuilt from the values alone: where the cuts fall and what each
// field is typed as, for the columns writers leave behind.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "field_inference.h"
#include "table_fixture.h"

namespace tabkit::test {
namespace {

SpanColumns columns_of(const std::vector<std::string>& rows)
{
    SpanColumns columns;
    columns.rows = rows.size();
    columns.width = rows.empty() ? 0 : rows.front().size();
    for (const std::string& row : rows) {
        columns.bytes.insert(columns.bytes.end(), row.begin(), row.end());
    }
    return columns;
}

const char* told_word(Inference told)
{
    switch (told) {
    case Inference::values: return "values";
    case Inference::text: return "text";
    case Inference::no_signal: return "nothing";
    }
    return "?";
}

// "C 0+8 text, N 8+12.2 values": each field's type, start, length, decimals and how it was told.
std::string described(const std::vector<InferredField>& fields)
{
    std::string text;
    for (const InferredField& f : fields) {
        if (!text.empty()) {
            text += ", ";
        }
        text.append(1, f.type).append(" ").append(std::to_string(f.start)).append("+").append(std::to_string(f.length));
        if (f.decimals > 0) {
            text.append(".").append(std::to_string(f.decimals));
        }
        text += std::string(" ") + told_word(f.told);
    }
    return text;
}

struct Inferred {
    const char* label;
    std::vector<std::string> rows;  // the lost span of each record, all of one width
    std::size_t fields;             // the lost descriptors
    std::string expected;
};

class FieldInference : public ::testing::TestWithParam<Inferred> {};

TEST_P(FieldInference, CutsAndTypesTheSpan)
{
    const Inferred& c = GetParam();
    EXPECT_EQ(described(infer_fields(columns_of(c.rows), c.fields)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, FieldInference,
    ::testing::Values(
        // Text, then a number right-aligned with two decimals: the number takes the blanks between.
        Inferred{"text_then_number", {"Apples     1.25", "Pears     12.50", "Plums    100.00"}, 2,
                 "C 0+6 text, N 6+9.2 values"},
        // A date glued to the number before it is cut out first.
        Inferred{"number_glued_to_a_date",
                 {"Apples     1.2520240101", "Pears     12.5020231231", "Plums    100.0019991102"}, 3,
                 "C 0+6 text, N 6+9.2 values, D 15+8 values"},
        Inferred{"logical_glued_to_text",
                 {"ab  Tcd  ", "abc Fxyz ", "a   ?q   ", "abcdTq   ", "ab  Fr   ", "a   Tst  ", "b   Fu   ",
                  "c   Tvw  ", "d   Fx   ", "e   Ty   "},
                 3, "C 0+4 text, L 4+1 values, C 5+4 text"},
        // Glued to the number before it, blank in some records: a logical still, not text.
        Inferred{"logical_glued_to_a_number",
                 {"  1.50Tab ", " 10.25Fcde", "  7.75 x  ", " 12.50Tyz ", "  3.00Fq  ", " 99.99?rs ", "  0.50Tt  ",
                  "  4.25Fuv ", "  8.00Fw  ", "  6.50Txyz"},
                 3, "N 0+6.2 values, L 6+1 values, C 7+3 text"},
        // A logical between a date and a memo's block number: no field of a blank byte beside it.
        Inferred{"logical_between_a_date_and_a_block_number",
                 {"19900101T         1", "19910202F         2", "19920303F          ", "19930404T         4",
                  "19940505F         5", "19950606F         6", "19960707T         7", "19970808F         8",
                  "19980909F         9", "19991010T        10"},
                 3, "D 0+8 values, L 8+1 values, N 9+10 values"},
        Inferred{"too_few_records_for_a_logical", {"ab  Tcd  ", "abc Fxyz ", "a   ?q   "}, 3,
                 "C 0+4 text, C 4+4 nothing, C 8+1 nothing"},
        Inferred{"words_that_begin_as_logicals_where_no_field_is_left",
                 {"x Tom", "x Fay", "x Ned", "x Yan", "x Tia", "x Fox", "x Nan", "x Ted", "x Flo", "x Nat"}, 2,
                 "C 0+1 text, C 1+4 text"},
        Inferred{"whole_numbers_right_aligned", {"   7  12", "  42   3", " 100 999"}, 2,
                 "N 0+4 values, N 4+4 values"},
        Inferred{"all_blank", {"      ", "      "}, 1, "C 0+6 nothing"},
        // More places to cut than fields: the narrowest runs of them go.
        Inferred{"more_places_than_fields", {"a b c d", "a b c d"}, 2, "C 0+1 text, C 1+6 text"},
        // Fewer: the longest field is cut where the fewest values are split.
        Inferred{"fewer_places_than_fields", {"abcdefgh", "ijklmnop"}, 2, "C 0+7 nothing, C 7+1 nothing"},
        Inferred{"narrower_than_the_fields", {"ab", "cd"}, 3, ""},
        Inferred{"wider_than_the_fields_can_be", {std::string(300, 'x')}, 1, ""},
        Inferred{"dates_in_more_places_than_fields", {"2024010120240102", "2023123119991231"}, 1, "N 0+16 values"},
        // Text whose last word is a number of one digit or two: no field ends inside it.
        Inferred{"text_ending_in_digits",
                 {"w0_1    w1_1    ", "w0_7    w1_7    ", "w0_12   w1_12   ", "w0_40   w1_40   "}, 2,
                 "C 0+8 text, C 8+8 text"},
        // A code ending in digits glued to text: every record parts there.
        Inferred{"code_glued_to_text", {"MX02Baja    ", "MX18Nayarit ", "MX14Jalisco "}, 2, "C 0+4 text, C 4+8 text"},
        // Digits of one length left in a text field, blank-padded: the number behind takes
        // only a number's common width of the blanks, the rest pad the code.
        Inferred{"code_of_digits_padded_before_a_number",
                 {"Ashe    37009" + std::string(35, ' ') + "                1825.000",
                  "Surry   37171" + std::string(35, ' ') + "                1828.500",
                  "Gates   37073" + std::string(35, ' ') + "                  31.250",
                  "Camden  37029" + std::string(35, ' ') + "                   7.000"},
                 3, "C 0+8 text, C 8+40 text, N 48+24.3 values"},
        // Numbers with an exponent, glued: each has one digit before its point.
        Inferred{"exponents_glued", {"1.111049E-011.563661E+00", "6.122668E-021.338667E+00", "1.400132E-011.747750E+00"},
                 2, "N 0+12.6 values, N 12+12.6 values"},
        Inferred{"exponent_glued_to_a_whole_number",
                 {"         31.42948681360561E+03", "         57.36961278305763E+03", "        141.10409434555159E+04"},
                 2, "N 0+10 values, N 10+20.14 values"},
        Inferred{"decimals_as_many_as_there_is_room_for", {"1.5", "2.2"}, 1, "N 0+3.1 values"},
        // A right-aligned whole number glued to a number that fills its field in some records:
        // the first one's last digit, a digit in every record and a blank behind it in some, ends it.
        Inferred{"right_aligned_number_glued_to_the_next",
                 {"     1 62.500000", "     2 78.125000", "    17100.000000", "    23 40.000000",
                  "   101  9.250000", "   112250.500000", "   150 30.000000", "   199 45.750000",
                  "   200999.999000", "   211  1.000000"},
                 2, "N 0+6 values, N 6+10.6 values"}),
    LabelName{});

// Where no count is given (the whole list lost), the number of fields the
// values part into, which picks the header size of the records' start.
struct Told {
    const char* label;
    std::vector<std::string> rows;
    std::size_t fields;
};

class FieldCount : public ::testing::TestWithParam<Told> {};

TEST_P(FieldCount, CountsTheFieldsTheValuesPartInto)
{
    const Told& c = GetParam();
    EXPECT_EQ(told_field_count(columns_of(c.rows)), c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, FieldCount,
    ::testing::Values(
        Told{"text_then_number", {"Apples     1.25", "Pears     12.50", "Plums    100.00"}, 2},
        Told{"number_glued_to_a_date", {"Apples     1.2520240101", "Pears     12.5020231231", "Plums    100.0019991102"},
             3},
        Told{"whole_numbers_right_aligned", {"   7  12", "  42   3", " 100 999"}, 2},
        // Words of one text field split no value where they part in every record alike, but do in some.
        Told{"words_of_one_field", {"alder birch ", "fir oak pine", "hazel yew   "}, 1},
        Told{"logical_glued_to_text",
             {"ab  Tcd  ", "abc Fxyz ", "a   ?q   ", "abcdTq   ", "ab  Fr   ", "a   Tst  ", "b   Fu   ", "c   Tvw  ",
              "d   Fx   ", "e   Ty   "},
             3},
        Told{"all_blank", {"      ", "      "}, 1},
        Told{"nothing_read", {}, 0}),
    LabelName{});

}  // namespace
}  // namespace tabkit::test
