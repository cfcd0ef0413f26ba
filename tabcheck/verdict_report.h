// What tabcheck prints of its verdict: sound or not, and the rescue that fits
// as the command lines to run, in one step with tabrescue and by hand.
#pragma once

#include <string>

#include "verdict.h"

namespace tabkit {

// The name tabcheck suggests for the salvaged header: the table's name
// without its extension, and "_SALVAGE.DBF".
std::string salvage_name(const std::string& table_name);

void print_verdict(const std::string& name, const Verdict& verdict);

}  // namespace tabkit
