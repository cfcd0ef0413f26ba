// One line of the numbered field listing, as both tabglean and tabcheck show it.
#pragma once

#include "table_layout.h"

namespace tabkit {

// tabglean lists a slot's bytes as they are; tabcheck shows control bytes as \xHH.
enum class ListingBytes { raw, visible };

// Writes "\t     NNN  NAME       T LLL DD" and a line feed to standard output.
void print_listing_line(TableLayout layout, FieldInfo slot, unsigned number,
                        ListingBytes bytes = ListingBytes::raw);

}  // namespace tabkit
