// Table bytes made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace tabkit {

// The bytes as they are, but each control byte (below 0x20, 0x7F, and the
// 8-bit controls 0x80 to 0x9F, which some terminals obey) written as \xHH, so
// that no byte of a table can drive the terminal it is shown on.
std::string visible(std::string_view bytes);

// "0x0D": a byte as the plans and reports name it.
std::string byte_in_hex(unsigned value);

}  // namespace tabkit
