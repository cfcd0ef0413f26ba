// What tabcheck prints of the header: the intro as stated, and the field list.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "table_facts.h"

namespace tabkit {

void print_header_part(const std::string& name, const TableFacts& facts, std::span<const std::uint8_t> head);

}  // namespace tabkit
