#include "default_extension.h"

namespace tabkit {

std::string apply_default_extension(std::string_view argument)
{
    std::string name(argument);
    const auto last_dot = name.rfind('.');
    const auto last_backslash = name.rfind('\\');
    const bool no_extension =
        last_dot == std::string::npos ||
        (last_backslash != std::string::npos && last_dot < last_backslash);
    if (no_extension) {
        name += ".DBF";
    }
    return name;
}

}  // namespace tabkit
