/*
 * Builds JSON values as strings, with all string content passed first through a filter that leaves
 * only valid, printable UTF-8. The filter asks text_length_at at each position whether a character
 * can be kept, and writes a byte as a hex escape where it cannot. Objects and arrays then join
 * finished values without checking or quoting them, so callers must pass valid JSON.
 */
#include "json_text.h"

#include <cstdio>

namespace tabkit {

namespace {

std::string hex_escape(std::uint8_t byte)
{
    // Four characters and the closing NUL.
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", static_cast<unsigned>(byte));
    return text;
}

// The length of the UTF-8 character at `at`, or 0 where the bytes there make
// none: a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate, a code point past U+10FFFF.
std::size_t character_length(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<std::uint8_t>(bytes[at]);
    std::size_t length = 0;
    std::uint32_t low = 0;  // the smallest code point of that length
    std::uint32_t code = 0;
    // C0 and C1 could begin only overlong forms, and F5 upward only code points past the limit, so
    // both fall through to 0 along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        low = 0x80;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = 0x800;
        code = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = 0x10000;
        code = lead & 0x07U;
    } else {
        return 0;
    }
    if (bytes.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(bytes[at + i]);
        if ((next & 0xC0U) != 0x80U) {
            return 0;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
        code = (code << 6U) | (next & 0x3FU);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800; ED A0 80 to
    // the surrogate D800; F4 90 80 80 to 0x110000.
    if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// U+0080 to U+009F: controls that some terminals obey in UTF-8 too.
bool is_c1_control(std::string_view bytes, std::size_t at)
{
    // Reads a second byte, so it may be asked only after character_length has accepted the
    // character at `at`.
    return static_cast<std::uint8_t>(bytes[at]) == 0xC2 && static_cast<std::uint8_t>(bytes[at + 1]) < 0xA0;
}

}  // namespace

std::size_t text_length_at(std::string_view bytes, std::size_t at)
{
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if (byte >= 0x20 && byte < 0x7F) {
        return 1;
    }
    const std::size_t length = byte >= 0x80 ? character_length(bytes, at) : 0;
    return length > 0 && !is_c1_control(bytes, at) ? length : 0;
}

std::string utf8_visible(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        if (const std::size_t length = text_length_at(bytes, at); length > 0) {
            text.append(bytes.substr(at, length));
            at += length;
        } else {
            text.append(hex_escape(static_cast<std::uint8_t>(bytes[at])));
            // Only one byte is passed over, so the bytes after a broken lead are judged afresh: E2
            // 41 becomes \xE2 followed by A.
            ++at;
        }
    }
    return text;
}

std::string json_string(std::string_view bytes)
{
    const std::string text = utf8_visible(bytes);
    std::string quoted = "\"";
    for (const char c : text) {
        // No control bytes are left by now, so these two are the only characters JSON still needs
        // escaped. The backslash of a hex escape is doubled as well, and a JSON reader gets \x07
        // back as four characters.
        if (c == '"' || c == '\\') {
            quoted.push_back('\\');
        }
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

std::string json_number(std::int64_t value)
{
    return std::to_string(value);
}

std::string json_bool(bool value)
{
    return value ? "true" : "false";
}

std::string json_object(const std::vector<JsonMember>& members)
{
    std::string text = "{";
    for (const auto& [key, value] : members) {
        // More than the opening brace means a member is already there, so the comma goes between
        // members and an empty list gives "{}".
        if (text.size() > 1) {
            text.push_back(',');
        }
        text.append(json_string(key)).push_back(':');
        text.append(value);
    }
    text.push_back('}');
    return text;
}

std::string json_array(const std::vector<std::string>& values)
{
    std::string text = "[";
    for (const std::string& value : values) {
        if (text.size() > 1) {
            text.push_back(',');
        }
        text.append(value);
    }
    text.push_back(']');
    return text;
}

}  // namespace tabkit
