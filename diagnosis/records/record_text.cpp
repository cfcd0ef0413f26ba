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

// The first `characters` characters of valid UTF-8 text.
std::string first_characters(const std::string& text, std::size_t characters)
{
    std::size_t at = 0;
    for (std::size_t counted = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0U) != 0x80U && counted++ == characters) {
            break;
        }
    }
    return text.substr(0, at);
}

std::size_t characters_in(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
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
        const std::size_t room = VALUE_COLUMNS - std::string(mark).size();
        if (characters_in(shown) > room) {
            shown = first_characters(shown, room - 3) + "...";
        }
        std::string name = visible(field.name);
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
    for (std::int64_t r = std::max(head_end, records - count); r < records; ++r) {
        shown.push_back(r);
    }
    return shown;
}

}  // namespace tabkit
