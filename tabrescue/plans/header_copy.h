// A sound table's header block over the table's, shown by what changes in
// it instead of by its bytes, which only the undo file needs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "table_facts.h"

namespace tabkit {

// The lines that tell what the header block `header` (whose facts are
// `sound`) changes in `old`, the bytes of the table it goes over (fewer
// than the block where the table ends inside it): the intro's fields that
// differ, the field list by name, and how many other bytes differ and where.
std::vector<std::string> header_copy_lines(const TableFacts& table, std::span<const std::uint8_t> old,
                                           const TableFacts& sound, std::span<const std::uint8_t> header);

}  // namespace tabkit
