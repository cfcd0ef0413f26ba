// Opening a table to judge it, and reading its first bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tabkit {

// Opens the table (or ends the run with "Unable to open -> name") with no
// stream buffer: every read is a block of the walk's own, one call each, and
// none is split into a part read directly and a part through the buffer.
std::FILE* open_table(const std::string& name, const char* mode);

// The table's first bytes, as many as a header can hold (all of a shorter
// file), and its size; a file of fewer than 16 bytes, or one of the dBASE 7
// layout, ends the run with its fatal report.
std::vector<std::uint8_t> read_table_head(std::FILE* table, const std::string& name, std::int64_t& file_size);

}  // namespace tabkit
