// The record count of a repair: read from the command line and estimated from
// the bad file's size (table_layout.h stores it).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "table_layout.h"

namespace tabkit {

// Reads a decimal count: leading white space, one optional sign, digits up to
// the first non-digit, accumulated modulo 2^32 and read as signed 32-bit.
// Any text is accepted; no digits give 0.
std::int32_t parse_record_count(std::string_view argument);

// Whole records behind the header, truncated toward zero (negative when the
// file is shorter than the header). record_size must not be 0.
std::int64_t estimate_records(std::int64_t file_size, std::uint16_t header_size,
                              std::uint16_t record_size);

}  // namespace tabkit
