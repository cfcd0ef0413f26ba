// What tabcheck prints of its own: the header, the field list, and the verdict
// with the command lines that rescue the table.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "command_word.h"
#include "finding_report.h"
#include "table_facts.h"
#include "verdict.h"

namespace tabkit {

// The name tabcheck suggests for the salvaged header: the table's name
// without its extension, and "_SALVAGE.DBF".
std::string salvage_name(const std::string& table_name);

void print_header_part(const std::string& name, const TableFacts& facts, std::span<const std::uint8_t> head);
void print_verdict(const std::string& name, const Verdict& verdict);

}  // namespace tabkit
