#include "field_listing.h"

#include <cstdio>
#include <string>

#include "visible_text.h"

namespace tabkit {

void print_listing_line(TableLayout layout, FieldInfo slot, unsigned number, ListingBytes bytes)
{
    const char type_byte = field_type(slot);
    std::string name = is_blank_slot(slot) ? std::string("(blank)") : std::string(field_name(layout, slot));
    std::string type(1, type_byte);
    if (bytes == ListingBytes::visible) {
        name = is_blank_slot(slot) ? name : visible(name);
        type = visible(type);
    }
    // The name column is padded by hand: a raw name may hold bytes that %s would stop at.
    std::printf("\t     %3u  ", number);
    std::fwrite(name.data(), 1, name.size(), stdout);
    for (std::size_t pad = name.size(); pad < 10; ++pad) {
        std::fputc(' ', stdout);
    }
    std::fputc(' ', stdout);
    std::fwrite(type.data(), 1, type.size(), stdout);
    std::printf(" %3u %2u\n", static_cast<unsigned>(field_length(layout, slot)),
                static_cast<unsigned>(field_decimals(layout, slot)));
}

}  // namespace tabkit
