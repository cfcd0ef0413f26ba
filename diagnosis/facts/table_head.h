// Opening a table to judge it, and reading its first bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "file_problem.h"

namespace tabkit {

// The problem read_table_head notes for a dBASE 7 table.
inline constexpr std::string_view DBASE7_REFUSAL = "Unable to check a dBASE 7 table, which these tools do not rescue -> ";

// Opens the table with no stream buffer: every read is a block of the walk's
// own, one call each, and none is split into a part read directly and a part
// through the buffer. nullptr, with the problem noted, where it cannot be opened.
std::FILE* open_table(const std::string& name, const char* mode, FileProblem& problem);

// The table's first bytes, as many as a header can hold (all of a shorter
// file), and its size. A file that cannot be read, one of fewer than 16 bytes
// or one of the dBASE 7 layout is a problem noted, with no bytes.
std::vector<std::uint8_t> read_table_head(std::FILE* table, const std::string& name, std::int64_t& file_size,
                                          FileProblem& problem);

}  // namespace tabkit
