// What tabcheck prints of damaged records: each damaged stretch, with its
// records and bytes, and how many records are whole.
#pragma once

#include "table_facts.h"
#include "verdict.h"

namespace tabkit {

// Prints nothing unless the verdict finds records out of step or flagged
// neither blank nor "*"; the stretches are those find_records walked.
void print_stretches_part(const TableFacts& facts, const Verdict& verdict);

}  // namespace tabkit
