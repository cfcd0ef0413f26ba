// The files beside a table read into its facts, once the records are placed.
#pragma once

#include "table_facts.h"
#include "table_source.h"

namespace tabkit {

// Lists the folder, finds the memo file (or the one a plan makes), checks it
// against the records, and reads a .shx and a .cpg where they are there.
void read_companions(TableSource& source, TableFacts& facts);

// The memo file the version byte calls for: "T.DBT", "T.FPT", or, where the
// version byte tells neither, "T.DBT or T.FPT".
std::string expected_memo_name(const std::string& table_name, std::uint8_t version);

}  // namespace tabkit
