// A field's value as an export writes it: its type kept (text, an exact
// number, a date, a logical, bytes), null for blanks, and null with a problem
// noted where the bytes do not read as the type says. Pure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "code_page.h"
#include "record_fields.h"

namespace tabkit {

enum class ExportKind {
    null,
    text,      // UTF-8
    number,    // a decimal literal as JSON writes one: "-0.10", "12", "1.5E+3"
    logical,   // "true" or "false"
    date,      // YYYY-MM-DD
    datetime,  // YYYY-MM-DDTHH:MM:SS, with .mmm where the milliseconds are not 0
    bytes,     // binary data as it is
    memo,      // a memo block number in `text`, for the memo file to give its text or bytes
};

struct ExportValue {
    ExportKind kind = ExportKind::null;
    std::string text;
    bool problem = false;  // null, as the bytes do not read as the type
    bool integer = false;  // a number without point or exponent
};

// How text reads: the table's encoding, and whether trailing blanks stay.
struct TextForm {
    TextEncoding encoding;
    bool keep_blanks = false;
};

// One field's value from its bytes. `varying_length`: the null flags say the
// V or Q field holds fewer bytes than its length, the count in its last byte.
ExportValue exported_value(const RecordField& field, std::span<const std::uint8_t> bytes, const TextForm& form,
                           bool varying_length = false);

// The same into `value`, whose text's room is used again.
void read_value_into(const RecordField& field, std::span<const std::uint8_t> bytes, const TextForm& form,
                     bool varying_length, ExportValue& value);

// The common values written as text straight from their bytes at `out`,
// which has room for their length and VALUE_ROOM bytes more, and left behind
// what was written; nothing is written for a blank value or one whose bytes
// do not read as the type (bad). A number as written once its shape is good.
enum class ValueShape { good, blank, bad };
constexpr std::size_t VALUE_ROOM = 4;
ValueShape number_text(std::span<const std::uint8_t> bytes, char*& out, bool& integer);
ValueShape date_text(std::span<const std::uint8_t> bytes, char*& out);
ValueShape logical_text(std::span<const std::uint8_t> bytes, char*& out);

// A text's bytes, its trailing blanks and NULs left out unless kept.
std::span<const std::uint8_t> text_bytes(std::span<const std::uint8_t> bytes, bool keep_blanks);

// Bytes of text as valid UTF-8: through the code page where one is told;
// else as they are where they are UTF-8, and each byte as its Latin-1
// character where they are not, so that no byte is lost.
std::string text_as_utf8(std::string_view bytes, const TextEncoding& encoding);
void append_as_utf8(std::string_view bytes, const TextEncoding& encoding, std::string& text);

// The number of significant digits of a number's literal: JSON and SQLite
// keep one of up to 15 as a number and lose nothing.
int significant_digits(std::string_view number);

// The field is Visual FoxPro's hidden _NullFlags, no column of its own.
bool is_null_flags(const RecordField& field);

}  // namespace tabkit
