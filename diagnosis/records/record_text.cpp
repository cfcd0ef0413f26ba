/*
 * Turns one record into printable lines, a field to a line, and picks which records of a table to
 * print. Each value is decoded from the table's encoding into visible UTF-8, then measured in
 * terminal columns rather than bytes, and cut where it would run past an 80-column line. The
 * measuring helpers expect valid UTF-8, so they must run on the decoded text, not on the record's
 * raw bytes. No state is kept between calls.
 */
#include "record_text.h"

#include <algorithm>

#include "json_text.h"
#include "record_decoding.h"
#include "visible_text.h"

namespace tabkit {

namespace {

// A tab, four blanks, the name in 11 columns and ": " leave this much of 80.
constexpr std::size_t VALUE_COLUMNS = 80 - 8 - 4 - 11 - 2;

const char* not_read_as(char type)
{
    switch (type) {
    case 'N':
    case 'F': return " [not a number]";
    case 'D': return " [not a date]";
    case 'L': return " [not a logical]";
    default: return " [not a block number]";
    }
}

// The character of valid UTF-8 text at `at`, and the bytes it takes.
std::size_t character_of(const std::string& text, std::size_t at, std::uint32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask drops the lead byte's length bits: E3 81 82 has length 3, keeps 0x3 of the lead,
    // and gathers to 0x3042, a kana of two columns.
    code = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t k = 1; k < length && at + k < text.size(); ++k) {
        code = (code << 6U) | (static_cast<unsigned char>(text[at + k]) & 0x3FU);
    }
    return length;
}

// A terminal gives two columns to the East Asian wide characters: Hangul,
// kana, the CJK ideographs, the full-width forms.
std::size_t columns_of(std::uint32_t code)
{
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0x303E) ||
                      (code >= 0x3041 && code <= 0x33FF) || (code >= 0x3400 && code <= 0x4DBF) ||
                      (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xA000 && code <= 0xA4CF) ||
                      (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                      (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                      (code >= 0xFFE0 && code <= 0xFFE6);
    return wide ? 2 : 1;
}

// The bytes of valid UTF-8 text that fill no more than `columns` columns.
std::size_t bytes_within(const std::string& text, std::size_t columns)
{
    std::size_t at = 0;
    for (std::size_t used = 0; at < text.size();) {
        std::uint32_t code = 0;
        const std::size_t length = character_of(text, at, code);
        used += columns_of(code);
        // Tested before `at` moves, so a wide character that would straddle the limit is left out
        // whole and the text may end one column short.
        if (used > columns) {
            break;
        }
        at += length;
    }
    // A last character whose lead byte promises more bytes than are left would carry `at` past the
    // end.
    return std::min(at, text.size());
}

std::size_t columns_in(const std::string& text)
{
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t code = 0;
        at += character_of(text, at, code);
        columns += columns_of(code);
    }
    return columns;
}

}  // namespace

std::string value_shown(std::string_view bytes, const TextEncoding& encoding)
{
    return utf8_visible(decoded_text(bytes, encoding));
}

std::vector<std::string> record_lines(const std::vector<RecordField>& fields, std::span<const std::uint8_t> record,
                                      const TextEncoding& encoding)
{
    std::vector<std::string> lines;
    const std::vector<FieldValue> values = decode_record(fields, record);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const FieldValue& value = values[k];
        const RecordField& field = fields[k];
        std::string shown = value_shown(value_or_bytes(field, value, record), encoding);
        const char* mark = value.parses ? "" : not_read_as(field.type);
        // The mark is never cut; the value gives way to it. Of 55 columns, " [not a number]" takes
        // 15 and leaves 40, so a longer value keeps 37 and the dots.
        const std::size_t room = VALUE_COLUMNS - std::string(mark).size();
        if (columns_in(shown) > room) {
            shown = shown.substr(0, bytes_within(shown, room - 3)) + "...";
        }
        std::string name = visible(field.name);
        // Pads short names to line up the colons; taking the larger size keeps resize from cutting
        // a longer name.
        name.resize(std::max<std::size_t>(name.size(), 11), ' ');
        std::string line = "\t    ";
        line.append(name).append(": ").append(shown).append(mark).append("\n");
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::int64_t> records_to_show(std::int64_t records, std::int64_t count)
{
    std::vector<std::int64_t> shown;
    const std::int64_t head_end = std::min(count, records);
    for (std::int64_t r = 0; r < head_end; ++r) {
        shown.push_back(r);
    }
    // Starting no earlier than head_end keeps a record from being listed twice: with count 3, 10
    // records give 0, 1, 2, 7, 8, 9, and 5 records give 0 to 4 once each.
    for (std::int64_t r = std::max(head_end, records - count); r < records; ++r) {
        shown.push_back(r);
    }
    return shown;
}

}  // namespace tabkit
