/*
 * Judges field values by their type and tallies the verdicts. check_value trims a value and tests
 * it against its type's form; score_record adds the verdicts to the caller's ValueScore, while
 * values_parse puts the same question but stops at the first failure. values_agree and
 * parse_percent then read the totals, and both take a score with nothing checked as full
 * agreement.
 */
#include "value_check.h"

namespace tabkit {

namespace {

bool is_digit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

bool is_filler(std::uint8_t c)
{
    return c == ' ' || c == 0x00;
}


bool all_of(std::span<const std::uint8_t> bytes, std::uint8_t c)
{
    for (const std::uint8_t b : bytes) {
        if (b != c) {
            return false;
        }
    }
    return true;
}

bool is_block_number(std::span<const std::uint8_t> text)
{
    for (const std::uint8_t c : text) {
        if (!is_digit(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::span<const std::uint8_t> trimmed(std::span<const std::uint8_t> bytes)
{
    std::size_t first = 0;
    std::size_t last = bytes.size();
    // Bytes of filler alone end with first == last, an empty span, which check_value takes as a
    // blank value.
    while (first < last && is_filler(bytes[first])) {
        ++first;
    }
    while (last > first && is_filler(bytes[last - 1])) {
        --last;
    }
    return bytes.subspan(first, last - first);
}

ValueVerdict check_value(const RecordField& field, std::span<const std::uint8_t> bytes)
{
    switch (field.type) {
    case 'N': case 'F': case 'D': case 'L': case 'M': case 'G': case 'P': break;
    default: return ValueVerdict::unchecked;  // text and the rest: nothing to trim for
    }
    const std::span<const std::uint8_t> text = trimmed(bytes);
    const auto verdict = [](bool parses) { return parses ? ValueVerdict::parses : ValueVerdict::fails; };
    switch (field.type) {
    case 'N':
    case 'F': return verdict(text.empty() || is_number(text) || all_of(text, '*'));
    case 'D':
        if (bytes.size() != 8) {
            return ValueVerdict::unchecked;
        }
        // is_date loads eight bytes, so it gets the untrimmed value whose width was just tested; a
        // trimmed one could be shorter.
        return verdict(text.empty() || is_date(bytes));
    case 'L':
        if (bytes.size() != 1) {
            return ValueVerdict::unchecked;
        }
        return verdict(text.empty() || is_logical(text[0]));
    case 'M':
    case 'G':
    case 'P':
        if (bytes.size() != 10) {
            return ValueVerdict::unchecked;  // 4 bytes: a binary block number
        }
        return verdict(text.empty() || is_block_number(text));
    default: return ValueVerdict::unchecked;
    }
}

void score_record(const std::vector<RecordField>& fields, std::span<const std::uint8_t> record, ValueScore& score)
{
    for (const RecordField& field : fields) {
        // Ending here instead of skipping relies on fields in offset order: a later one that fits
        // would go unscored.
        if (field.offset + field.length > record.size()) {
            break;
        }
        const auto value = record.subspan(field.offset, field.length);
        switch (check_value(field, value)) {
        case ValueVerdict::parses:
            ++score.checked;
            ++score.parsed;
            // A blank N field adds 1 to checked and parsed but 0 to shown.
            score.shown += trimmed(value).empty() ? 0 : 1;
            break;
        case ValueVerdict::fails: ++score.checked; break;
        case ValueVerdict::unchecked: break;
        }
    }
}

bool values_parse(const std::vector<RecordField>& fields, std::span<const std::uint8_t> record)
{
    for (const RecordField& field : fields) {
        if (field.offset + field.length > record.size()) {
            break;
        }
        // Unchecked values pass, so a record of text fields alone gives true.
        if (check_value(field, record.subspan(field.offset, field.length)) == ValueVerdict::fails) {
            return false;
        }
    }
    return true;
}

bool values_agree(const ValueScore& score)
{
    // 95 percent in whole numbers: 19 of 20 gives 1900 >= 1900 and agrees, 18 of 19 gives 1800 >=
    // 1805 and does not.
    return score.checked == 0 || score.parsed * 100 >= score.checked * 95;
}

int parse_percent(const ValueScore& score)
{
    // 199 of 200 gives 99, so 100 means that no checked value failed.
    return score.checked == 0 ? 100 : static_cast<int>(score.parsed * 100 / score.checked);
}

}  // namespace tabkit
