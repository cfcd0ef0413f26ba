/*
 * Turns bytes into text that can be shown: control bytes as hexadecimal escapes, a single value as
 * 0x and two digits.
 */
#include "visible_text.h"

#include <cstdio>

namespace tabkit {

std::string visible(std::string_view bytes)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(bytes.size());
    for (const char c : bytes) {
        // As a signed char, 0x9B would be negative, pass the test below 0x20 and index HEX out of
        // bounds.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || (byte >= 0x7F && byte <= 0x9F)) {
            shown += "\\x";
            shown += HEX[byte / 16];
            shown += HEX[byte % 16];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string byte_in_hex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFU);
    return text;
}

}  // namespace tabkit
