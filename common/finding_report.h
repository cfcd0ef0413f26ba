// What both tabcheck and tabrescue print of a table's records and findings:
// where the records lie, each damage as a warning on standard error, each
// note on standard output.
#pragma once

#include <cstdint>
#include <string>

#include "table_facts.h"
#include "verdict.h"

namespace tabkit {

// "1 byte", "2 bytes".
std::string counted(std::int64_t n, const char* one, const char* many);

void print_records_part(const TableFacts& facts);
void print_findings(const Verdict& verdict);

}  // namespace tabkit
