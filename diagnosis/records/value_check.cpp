#include "value_check.h"

#include <cstring>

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

// [+-] digits [.,] digits [eE [+-] digits], with a digit somewhere before the exponent.
bool is_number(std::span<const std::uint8_t> text)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    bool digits = false;
    while (at < text.size() && is_digit(text[at])) {
        ++at;
        digits = true;
    }
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        ++at;
        while (at < text.size() && is_digit(text[at])) {
            ++at;
            digits = true;
        }
    }
    if (digits && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        bool exponent = false;
        while (at < text.size() && is_digit(text[at])) {
            ++at;
            exponent = true;
        }
        digits = exponent;
    }
    return digits && at == text.size();
}

// Eight digits that make a month and a day, or eight zeros; the eight bytes
// tested at once: each byte's high half 3 and its low half at most 9.
bool is_date(std::span<const std::uint8_t> bytes)
{
    constexpr std::uint64_t HIGH = 0xF0F0F0F0F0F0F0F0;
    constexpr std::uint64_t THREES = 0x3030303030303030;
    std::uint64_t eight = 0;
    std::memcpy(&eight, bytes.data(), sizeof eight);
    if ((eight & HIGH) != THREES || ((eight + 0x0606060606060606) & HIGH) != THREES) {
        return false;
    }
    const int month = (bytes[4] - '0') * 10 + (bytes[5] - '0');
    const int day = (bytes[6] - '0') * 10 + (bytes[7] - '0');
    return (month >= 1 && month <= 12 && day >= 1 && day <= 31) || eight == THREES;
}

bool is_logical(std::uint8_t c)
{
    switch (c) {
    case 'T': case 't': case 'F': case 'f': case 'Y': case 'y': case 'N': case 'n': case '?': return true;
    default: return false;
    }
}

std::span<const std::uint8_t> trimmed(std::span<const std::uint8_t> bytes)
{
    std::size_t first = 0;
    std::size_t last = bytes.size();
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
        if (field.offset + field.length > record.size()) {
            break;
        }
        const auto value = record.subspan(field.offset, field.length);
        switch (check_value(field, value)) {
        case ValueVerdict::parses:
            ++score.checked;
            ++score.parsed;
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
        if (check_value(field, record.subspan(field.offset, field.length)) == ValueVerdict::fails) {
            return false;
        }
    }
    return true;
}

bool values_agree(const ValueScore& score)
{
    return score.checked == 0 || score.parsed * 100 >= score.checked * 95;
}

int parse_percent(const ValueScore& score)
{
    return score.checked == 0 ? 100 : static_cast<int>(score.parsed * 100 / score.checked);
}

}  // namespace tabkit
