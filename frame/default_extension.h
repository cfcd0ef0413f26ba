// The rule that gives a table name without an extension its ".DBF".
#pragma once

#include <string>
#include <string_view>

namespace tabkit {

// Adds ".DBF" unless the name's last component already holds a full stop.
// The backslash is the only directory separator the rule knows.
std::string apply_default_extension(std::string_view argument);

}  // namespace tabkit
