// One line of the numbered field listing, as both tabglean and tabcheck show it.
#pragma once

#include "table_layout.h"

namespace tabkit {

// Writes "\t     NNN  NAME       T LLL DD" and a line feed to standard output.
void print_listing_line(TableLayout layout, FieldInfo slot, unsigned number);

}  // namespace tabkit
