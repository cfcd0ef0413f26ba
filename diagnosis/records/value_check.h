// What each field type allows its values to hold: the evidence, beside the
// deletion flags, that records are read at the layout they were written at.
// Pure.
#pragma once

#include <cstdint>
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
bool is_number(std::span<const std::uint8_t> text);
bool is_date(std::span<const std::uint8_t> bytes);
bool is_logical(std::uint8_t c);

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
