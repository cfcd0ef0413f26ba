#include "record_count.h"

namespace tabkit {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::uint8_t low_byte(std::int32_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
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
        value = 0U - value;
    }
    return static_cast<std::int32_t>(value);
}

std::int64_t estimate_records(std::int64_t file_size, std::uint16_t header_size,
                              std::uint16_t record_size)
{
    return (file_size - header_size) / record_size;
}

void store_record_count(TableLayout layout, std::int32_t count, HeaderRecord header)
{
    const CountField field = record_count_field(layout);
    auto bytes = header.subspan(field.offset, field.width);
    if (layout == TableLayout::II) {
        bytes[0] = low_byte(count % 256);
        bytes[1] = low_byte(count / 256);
        return;
    }
    const std::int32_t below_24 = count % (1 << 24);
    const std::int32_t below_16 = below_24 % (1 << 16);
    bytes[0] = low_byte(below_16 % (1 << 8));
    bytes[1] = low_byte(below_16 / (1 << 8));
    bytes[2] = low_byte(below_24 / (1 << 16));
    bytes[3] = low_byte(count / (1 << 24));
}

}  // namespace tabkit
