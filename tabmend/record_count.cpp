/*
 * Turns a typed count into a 32-bit number and derives another from a file's length, keeping no
 * state.
 */
#include "record_count.h"

namespace tabkit {

namespace {

// A fixed set, so the result does not depend on the locale as std::isspace does.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::int32_t parse_record_count(std::string_view argument)
{
    std::size_t at = 0;
    while (at < argument.size() && is_space(argument[at])) {
        ++at;
    }
    bool negative = false;
    if (at < argument.size() && (argument[at] == '+' || argument[at] == '-')) {
        negative = argument[at] == '-';
        ++at;
    }
    std::uint32_t value = 0;  // unsigned, so that the wrap modulo 2^32 is defined
    for (; at < argument.size() && argument[at] >= '0' && argument[at] <= '9'; ++at) {
        value = value * 10U + static_cast<std::uint32_t>(argument[at] - '0');
    }
    if (negative) {
        // Negates modulo 2^32: 5 becomes 4,294,967,291, which the cast reads as -5.
        value = 0U - value;
    }
    return static_cast<std::int32_t>(value);
}

std::int64_t estimate_records(std::int64_t file_size, std::uint16_t header_size,
                              std::uint16_t record_size)
{
    // 1,000 bytes with a header of 129 and records of 50 give 871 / 50 = 17; the partial record is
    // dropped.
    return (file_size - header_size) / record_size;
}

}  // namespace tabkit
