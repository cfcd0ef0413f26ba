// The test of a whole record against the one the damaged-stretch walk had
// before it turned the rules into each field's tests: the value check of
// every field, then the alignment loop, as they were. Records drawn from the
// bytes the checks turn on (blanks, NULs, digits, signs, points, exponents,
// asterisks, logicals, letters, the marker) over fields of every type and
// width the checks tell apart, under every mix of rules, must read alike.
#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "record_fields.h"
#include "value_check.h"
#include "whole_record.h"

namespace tabkit::test {
namespace {

bool blank(std::uint8_t c)
{
    return c == ' ' || c == 0x00;
}

bool typed_field(char type)
{
    switch (type) {
    case 'N': case 'F': case 'D': case 'L': case 'M': case 'G': case 'P': return true;
    default: return false;
    }
}

// The walk's record test as it was.
bool whole_before(const std::vector<RecordField>& fields, const FieldRules& rules, std::span<const std::uint8_t> record)
{
    if (!(record[0] == ' ' || record[0] == '*') || !values_parse(fields, record)) {
        return false;
    }
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const RecordField& field = fields[k];
        if (field.offset + field.length > record.size()) {
            break;
        }
        const auto value = record.subspan(field.offset, field.length);
        const bool nul = std::find(value.begin(), value.end(), 0x00) != value.end();
        const bool typed = typed_field(field.type);
        if (nul && (rules.never_nul[k] != 0 || (typed && rules.nul_seen[k] == 0))) {
            return false;
        }
        if (std::all_of(value.begin(), value.end(), blank)) {
            if (rules.filled[k] != 0) {
                return false;
            }
            continue;
        }
        if ((rules.right[k] != 0 && blank(value.back())) || (rules.left[k] != 0 && blank(value.front()))) {
            return false;
        }
    }
    return true;
}

struct Layout {
    const char* label;
    std::vector<std::pair<char, std::uint32_t>> fields;  // type, length
    std::uint32_t short_by = 0;                          // the record this much shorter than its fields
};

std::vector<RecordField> fields_of(const Layout& layout)
{
    std::vector<RecordField> fields;
    std::uint32_t offset = 1;
    for (const auto& [type, length] : layout.fields) {
        RecordField field;
        field.type = type;
        field.offset = offset;
        field.length = length;
        fields.push_back(field);
        offset += length;
    }
    return fields;
}

class WholeRecord : public ::testing::TestWithParam<Layout> {};

TEST_P(WholeRecord, ReadsAsTheValueCheckAndAlignmentLoopDid)
{
    const std::vector<RecordField> fields = fields_of(GetParam());
    const std::uint32_t record_size = fields.back().offset + fields.back().length - GetParam().short_by;
    // The bytes the checks tell apart, and values that parse, to be mixed.
    const std::vector<std::uint8_t> bytes{' ', ' ', ' ', 0x00, '0', '1', '5', '9', '-', '+', '.', ',', 'e', 'E',
                                          '*', 'T', 'n', '?', 'A', 'z', 0x1A, 0xFF, '/', ':'};
    const char* const values[] = {"12", "-3.5", "1e5", "2.e-1", "20251102", "20251399", "00000000", "**", "T"};
    std::mt19937 random(20270102);
    std::int64_t whole = 0;
    constexpr int RECORDS = 40000;
    for (int n = 0; n < RECORDS; ++n) {
        const std::size_t count = fields.size();
        FieldRules rules{std::vector<char>(count), std::vector<char>(count), std::vector<char>(count),
                         std::vector<char>(count), std::vector<char>(count)};
        for (std::size_t k = 0; k < count; ++k) {
            const unsigned mix = random() % 32;
            rules.right[k] = static_cast<char>(mix & 1);
            rules.left[k] = static_cast<char>(mix >> 1 & 1);
            rules.never_nul[k] = static_cast<char>(mix >> 2 & 1);
            rules.nul_seen[k] = static_cast<char>(mix >> 3 & 1);
            rules.filled[k] = static_cast<char>(mix >> 4 & 1);
        }
        std::vector<std::uint8_t> record(record_size, ' ');
        record[0] = random() % 8 == 0 ? bytes[random() % bytes.size()] : (random() % 4 == 0 ? '*' : ' ');
        for (const RecordField& field : fields) {
            // A blank value, a value that parses where its type is right, or
            // bytes at random, each with blanks around.
            const unsigned kind = random() % 8;
            std::vector<std::uint8_t> value(field.length, random() % 2 == 0 ? ' ' : 0x00);
            if (kind >= 2 && kind < 7 && field.length > 0) {
                const char* text = values[random() % std::size(values)];
                const std::size_t size = std::min<std::size_t>(std::char_traits<char>::length(text), field.length);
                const std::size_t at = random() % 2 == 0 ? 0 : field.length - size;
                std::copy_n(text, size, value.begin() + static_cast<long>(at));
            } else if (kind == 7) {
                for (std::uint8_t& b : value) {
                    b = bytes[random() % bytes.size()];
                }
            }
            for (std::uint32_t k = 0; k < field.length && field.offset + k < record_size; ++k) {
                record[field.offset + k] = value[k];
            }
        }
        const bool before = whole_before(fields, rules, record);
        whole += before ? 1 : 0;
        ASSERT_EQ(reads_whole(whole_record_test(fields, rules, record_size), record), before)
            << "record " << n << ": " << std::string(record.begin(), record.end());
    }
    // Both answers drawn, many times each.
    EXPECT_GE(whole, 20);
    EXPECT_GE(RECORDS - whole, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WholeRecord,
    ::testing::Values(Layout{"numbers", {{'N', 1}, {'N', 5}, {'F', 10}, {'N', 20}}},
                      Layout{"dates_logicals", {{'D', 8}, {'L', 1}, {'D', 6}, {'L', 2}}},
                      Layout{"memo_pointers", {{'M', 10}, {'G', 10}, {'P', 4}, {'M', 4}}},
                      Layout{"text_and_others", {{'C', 1}, {'C', 12}, {'I', 4}, {'B', 8}, {'Y', 8}, {'N', 0}}},
                      Layout{"mixed", {{'C', 6}, {'N', 6}, {'D', 8}, {'L', 1}, {'M', 10}, {'C', 3}}},
                      Layout{"fields_past_the_record", {{'N', 4}, {'C', 4}, {'N', 6}, {'D', 8}}, 7}),
    [](const ::testing::TestParamInfo<Layout>& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace tabkit::test
