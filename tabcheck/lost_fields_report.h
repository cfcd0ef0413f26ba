// What tabcheck prints of descriptors that survive behind a lost start: the
// surviving ones, how many are lost and the bytes of each record they covered.
#pragma once

#include <cstdint>
#include <span>

#include "table_facts.h"

namespace tabkit {

// Prints nothing where no descriptors survive behind lost slots.
void print_lost_fields_part(const TableFacts& facts, std::span<const std::uint8_t> head);

}  // namespace tabkit
