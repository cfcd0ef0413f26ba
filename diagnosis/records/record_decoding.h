// A record's values decoded by its field list: what each field holds, as text
// to show or to hand on (tabcheck --show, the plan's first record, a JSON
// report), and whether it reads as its type says. Pure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "record_fields.h"

namespace tabkit {

enum class ValueKind {
    text,     // C, V and other character data: the bytes as they are, trailing blanks cut
    number,   // N, F, and the binary numbers I, B, Y of Visual FoxPro, as digits
    date,     // D as YYYY-MM-DD, T as YYYY-MM-DD HH:MM:SS
    logical,  // L: "T", "F", or "?" for a value not yet set
    memo,     // a memo block number, in digits
    bytes,    // anything else, as hex
};

struct FieldValue {
    ValueKind kind = ValueKind::text;
    std::string text;     // empty for a blank value; text fields keep their bytes, code page and all
    bool blank = false;   // blanks, NULs, or nothing set
    bool parses = true;   // false: the bytes do not read as the field's type
};

// One field's value from its bytes.
FieldValue decode_value(const RecordField& field, std::span<const std::uint8_t> bytes);

// Every field of `record` (its deletion flag first) that lies inside it, in order.
std::vector<FieldValue> decode_record(const std::vector<RecordField>& fields, std::span<const std::uint8_t> record);

// What a value is shown as: its text where it reads as its type, else the
// field's bytes in `record` as they are, blanks and all.
std::string value_or_bytes(const RecordField& field, const FieldValue& value, std::span<const std::uint8_t> record);

// The record's deletion flag: "*".
bool record_deleted(std::span<const std::uint8_t> record);

}  // namespace tabkit
