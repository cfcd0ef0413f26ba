// Table bytes made safe to show on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace tabkit {

// The bytes as they are, but each control byte (below 0x20, and 0x7F) written
// as \xHH, so that no byte of a table can drive the terminal it is shown on.
std::string visible(std::string_view bytes);

}  // namespace tabkit
