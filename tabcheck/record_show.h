// tabcheck --show: the first and the last records decoded by the field list,
// at the layout the records were found at.
#pragma once

#include <cstdint>
#include <span>

#include "table_facts.h"
#include "table_source.h"

namespace tabkit {

// The records' count shown from each end when --show gives none.
inline constexpr std::int64_t SHOWN_RECORDS = 3;

// Prints the first and the last `count` records; a read that fails is noted in the source.
void print_shown_records(TableSource& source, const TableFacts& facts, std::span<const std::uint8_t> head,
                         std::int64_t count);

}  // namespace tabkit
