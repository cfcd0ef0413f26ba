/*
 * Prints one descriptor slot as a column-aligned line, reading its name, length and decimals by
 * the given layout.
 */
#include "field_listing.h"

#include <cstdio>
#include <string>

namespace tabkit {

void print_listing_line(TableLayout layout, FieldInfo slot, unsigned number)
{
    // A blank slot keeps its line and number.
    const std::string name =
        is_blank_slot(slot) ? std::string("(blank)") : std::string(field_name(layout, slot));
    std::printf("\t     %3u  %-10s %c %3u %2u\n", number, name.c_str(), field_type(slot),
                static_cast<unsigned>(field_length(layout, slot)),
                static_cast<unsigned>(field_decimals(layout, slot)));
}

}  // namespace tabkit
