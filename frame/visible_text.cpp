#include "visible_text.h"

namespace tabkit {

std::string visible(std::string_view bytes)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(bytes.size());
    for (const char c : bytes) {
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

}  // namespace tabkit
