// Text built from a printf format, of any length.
#pragma once

#include <cstdarg>
#include <string>

namespace tabkit {

[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...);

// The same from the arguments of a function of a printf format's own.
[[gnu::format(printf, 1, 0)]] std::string formatted_from(const char* format, va_list arguments);

}  // namespace tabkit
