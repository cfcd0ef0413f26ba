/*
 * Builds strings from printf formats by measuring first and writing second, and words or groups
 * whole numbers for reading. The variadic form only gathers its arguments and hands them to the
 * va_list form.
 */
#include "formatted_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace tabkit {

std::string formatted_from(const char* format, va_list arguments)
{
    va_list again;
    // The measuring call uses up `arguments`, so the writing call needs a copy taken before it.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    // Room for the NUL that vsnprintf always writes, dropped afterwards.
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1U, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    return text;
}

std::string formatted(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = formatted_from(format, arguments);
    va_end(arguments);
    return text;
}

std::string counted(std::int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string grouped(std::int64_t n)
{
    const std::string digits = std::to_string(n);
    const std::size_t sign = n < 0 ? 1 : 0;
    std::string text = digits.substr(0, sign);
    for (std::size_t at = sign; at < digits.size(); ++at) {
        // Counts the digits still to come: 2400 gets its comma before the 4, with three left.
        // Starting past the sign keeps -123456 from becoming "-,123,456".
        if (at > sign && (digits.size() - at) % 3 == 0) {
            text.push_back(',');
        }
        text.push_back(digits[at]);
    }
    return text;
}

}  // namespace tabkit
