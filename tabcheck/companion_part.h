// tabcheck's part on the files beside a table: the memo file and what its
// header and the records' pointers say, the index files, the shapes a .shx
// counts, the code page a .cpg names.
#pragma once

#include "table_facts.h"

namespace tabkit {

// Prints nothing where the table has no memo fields and nothing lies beside it.
void print_companions_part(const TableFacts& facts);

}  // namespace tabkit
