// What each field type allows its values to hold: the evidence, beside the
// deletion flags, that records are read at the layout they were written at.
// Pure.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "record_fields.h"

namespace tabkit {

enum class ValueVerdict { parses, fails, unchecked };

// Numbers: digits with blanks around, a sign, a point, an exponent, or all
// blanks, NULs or asterisks. Dates: eight digits that make a date, or blanks.
// Logicals: one of TFYN? in either case or a blank. Memo pointers: a block
// number in digits, or blanks (the 4-byte binary ones of Visual FoxPro and
// every other type tell nothing).
ValueVerdict check_value(const RecordField& field, std::span<const std::uint8_t> bytes);

// Values checked and parsed over the records scored.
struct ValueScore {
    std::int64_t checked = 0;
    std::int64_t parsed = 0;
    std::int64_t shown = 0;  // parsed, and not blank: values that show the layout
};

// The forms check_value holds a value's trimmed text to, for the callers that
// trim it themselves: a number, [+-] digits [.,] digits [eE [+-] digits] with
// a digit before the exponent; the eight bytes of a date, digits that make a
// month and a day, or zeros; the letter of a logical, TFYN? in either case.
// Defined here, for the record-by-record checks to inline them.
// A digit, as the forms take it.
inline bool value_digit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

// [+-] digits [.,] digits [eE [+-] digits], with a digit somewhere before the exponent.
inline bool is_number(std::span<const std::uint8_t> text)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    bool digits = false;
    while (at < text.size() && value_digit(text[at])) {
        ++at;
        digits = true;
    }
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
        ++at;
        while (at < text.size() && value_digit(text[at])) {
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
        while (at < text.size() && value_digit(text[at])) {
            ++at;
            exponent = true;
        }
        digits = exponent;
    }
    return digits && at == text.size();
}

// Eight digits that make a month and a day, or eight zeros; the eight bytes
// tested at once: each byte's high half 3 and its low half at most 9.
inline bool is_date(std::span<const std::uint8_t> bytes)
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

inline bool is_logical(std::uint8_t c)
{
    switch (c) {
    case 'T': case 't': case 'F': case 'f': case 'Y': case 'y': case 'N': case 'n': case '?': return true;
    default: return false;
    }
}

// A value's bytes without the blanks and NULs around them.
std::span<const std::uint8_t> trimmed(std::span<const std::uint8_t> bytes);

// Scores each field of one record (its deletion flag first) that lies inside it.
void score_record(const std::vector<RecordField>& fields, std::span<const std::uint8_t> record, ValueScore& score);

// No value of the record fails, as score_record would count them; stops at
// the first that does, for the callers that need no more than that.
bool values_parse(const std::vector<RecordField>& fields, std::span<const std::uint8_t> record);

// Values speak for a layout where no checked one fails, or nearly none: a
// few odd values are what real tables hold.
bool values_agree(const ValueScore& score);

// The share of checked values that parse, in percent, rounded down; 100 where none was checked.
int parse_percent(const ValueScore& score);

}  // namespace tabkit
