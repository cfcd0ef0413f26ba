// What tabcheck prints of damaged records: each damaged stretch, with its
// records and bytes, and how many records are whole.
#pragma once

#include <cstdint>
#include <span>

#include "table_facts.h"
#include "table_source.h"
#include "verdict.h"

namespace tabkit {

// Prints nothing unless the verdict finds records out of step or flagged
// neither blank nor "*"; a read that fails is noted in the source.
void print_stretches_part(TableSource& source, const TableFacts& facts, const Verdict& verdict,
                          std::span<const std::uint8_t> head);

}  // namespace tabkit
