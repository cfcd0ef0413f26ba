// Text built from a printf format, of any length, and counts as a person reads them.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

namespace tabkit {

[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...);

// The same from the arguments of a function of a printf format's own.
[[gnu::format(printf, 1, 0)]] std::string formatted_from(const char* format, va_list arguments);

// "1 byte", "2 bytes".
std::string counted(std::int64_t n, const char* one, const char* many);

// "2,400": the digits in groups of three.
std::string grouped(std::int64_t n);

}  // namespace tabkit
