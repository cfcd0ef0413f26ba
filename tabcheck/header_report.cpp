#include "header_report.h"

#include <cinttypes>
#include <cstdio>

#include "code_page.h"
#include "json_text.h"
#include "field_listing.h"
#include "finding_report.h"
#include "table_kinds.h"

namespace tabkit {

namespace {

const char* list_ending(TableLayout layout, const DescriptorList& list)
{
    if (layout == TableLayout::II) {
        return !list.whole ? "then a slot that describes no field"
               : list.fields == II_SLOT_COUNT ? "filling all 32 slots"
                                              : "ending at a blank slot";
    }
    return list.whole ? "ending at the header terminator" : "with no header terminator behind them";
}

}  // namespace

void print_header_part(const std::string& name, const TableFacts& facts, std::span<const std::uint8_t> head)
{
    const IntroFields& intro = facts.intro;
    const DescriptorList& list = facts.list;
    std::fputs("\n", stdout);
    std::printf("\t     Table name: %s\n", utf8_visible(name).c_str());
    std::printf("\t         layout: %s\n", layout_name(intro.layout));
    std::printf("\t   version byte: 0x%02X\n", static_cast<unsigned>(intro.version));
    if (intro.layout == TableLayout::III_IV) {
        const std::uint8_t mark = facts.intro_bytes[III_IV_LANGUAGE_DRIVER_BYTE];
        std::string page = code_page_name(mark);
        if (page.empty()) {
            page = "no code page mark";
        } else if (mark != 0 && intro_is_lost(facts)) {
            page.append(", but the intro is lost: it names no page");
        }
        std::printf("\t      code page: 0x%02X: %s\n", static_cast<unsigned>(mark), page.c_str());
    }
    if (told_page_shown(facts)) {
        std::printf("\t    by the text: %s\n", told_text(facts.told_page).c_str());
    }
    std::printf("\t   last updated: %s\n", date_text(intro.date).c_str());
    std::printf("\t   record count: %" PRIu32 "\n", intro.record_count);
    std::printf("\t    header size: %u\n", static_cast<unsigned>(intro.header_size));
    std::printf("\t    record size: %u\n", static_cast<unsigned>(intro.record_size));
    std::printf("\t      file size: %" PRId64 "\n", facts.file_size);

    std::fputs("\n\tFields ....\n", stdout);
    const std::size_t slot = slot_size(intro.layout);
    for (unsigned k = 0; k < list.slots_listed; ++k) {
        print_listing_line(intro.layout, head.subspan(intro_size(intro.layout) + k * slot, slot), k + 1,
                           ListingBytes::visible);
    }
    if (list.fields == 0 && facts.lost_start.survivors) {
        // The list's part behind the lost start tells the sizes; an empty list's would contradict it.
        std::fputs("\t    descriptors: none from the start: the first slots are lost\n", stdout);
        return;
    }
    std::printf("\t    descriptors: %u, %s\n", static_cast<unsigned>(list.fields), list_ending(intro.layout, list));
    std::printf("\t  by the fields: header size %" PRIu32 ", record size %" PRIu32 "\n", list.end,
                list.record_size);
}

}  // namespace tabkit
