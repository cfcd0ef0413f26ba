/*
 * Prints the header's section in two halves: the values the intro states, then the field slots and
 * the sizes they add up to. Stated and derived sizes are both shown, so "header size" and "record
 * size" can be compared with "by the fields". Output goes straight to stdout, so the order of the
 * calls is the order on the page.
 */
#include "header_report.h"

#include <cinttypes>
#include <cstdio>

#include "code_page.h"
#include "json_text.h"
#include "field_listing.h"
#include "fitted_lines.h"
#include "formatted_text.h"
#include "finding_report.h"
#include "table_kinds.h"

namespace tabkit {

namespace {

// A II list has no terminator to look for: it ends at a blank entry or by filling all 32. A list
// that is not whole is told first, since its field count says nothing about how it ended.
const char* list_ending(TableLayout layout, const DescriptorList& list)
{
    if (layout == TableLayout::II) {
        return !list.whole ? "then an entry that describes no field"
               : list.fields == II_SLOT_COUNT ? "filling all 32 entries"
                                              : "ending at a blank entry";
    }
    return list.whole ? "ending at the header terminator" : "with no header terminator behind it";
}

}  // namespace

// Text from the table is passed as an argument to "%s" and not as the format itself, so a percent
// sign in it is printed as it stands.
void print_header_part(const std::string& name, const TableFacts& facts, std::span<const std::uint8_t> head)
{
    const IntroFields& intro = facts.intro;
    const DescriptorList& list = facts.list;
    std::fputs("\n", stdout);
    std::printf("\t     Table name: %s\n", utf8_visible(name).c_str());
    std::fputs(labelled_line("layout", formatted("%s", layout_name(intro.layout))).c_str(), stdout);
    std::fputs(labelled_line("version byte", formatted("0x%02X", static_cast<unsigned>(intro.version))).c_str(),
               stdout);
    // Only the III/IV intro is read for a code page mark; for II the line is left out.
    if (intro.layout == TableLayout::III_IV) {
        const std::uint8_t mark = facts.intro_bytes[III_IV_LANGUAGE_DRIVER_BYTE];
        std::string page = code_page_name(mark);
        if (page.empty()) {
            page = "no code page mark";
        } else if (mark != 0 && intro_is_lost(facts)) {
            // The byte still maps to a name when the start is lost, but it is then no statement of
            // the table's, so the line takes it back. A zero mark names no page that would need
            // this.
            page.append(", but the first 32 bytes are lost: they name no page");
        }
        std::fputs(labelled_line("code page", formatted("0x%02X: %s", static_cast<unsigned>(mark), page.c_str()))
                       .c_str(),
                   stdout);
    }
    if (told_page_shown(facts)) {
        std::fputs(labelled_line("by the text", formatted("%s", told_text(facts.told_page).c_str())).c_str(), stdout);
    }
    std::fputs(labelled_line("last updated", formatted("%s", date_text(intro.date).c_str())).c_str(), stdout);
    std::fputs(labelled_line("record count", formatted("%" PRIu32 "", intro.record_count)).c_str(), stdout);
    std::fputs(labelled_line("header size", formatted("%u", static_cast<unsigned>(intro.header_size))).c_str(), stdout);
    std::fputs(labelled_line("record size", formatted("%u", static_cast<unsigned>(intro.record_size))).c_str(), stdout);
    std::fputs(labelled_line("file size", formatted("%" PRId64 "", facts.file_size)).c_str(), stdout);

    std::fputs("\n\tFields ....\n", stdout);
    const std::size_t slot = slot_size(intro.layout);
    // Slot k starts at the intro's size plus k slots: with 32 bytes for each, the third slot (k =
    // 2) is at 32 + 64 = 96. The head must hold all the slots listed, as subspan does not check
    // its bounds.
    for (unsigned k = 0; k < list.slots_listed; ++k) {
        print_listing_line(intro.layout, head.subspan(intro_size(intro.layout) + k * slot, slot), k + 1,
                           ListingBytes::visible);
    }
    // print_lost_fields_part lists the descriptors that survive and gives the sizes in this case.
    if (list.fields == 0 && facts.lost_start.survivors) {
        // The list's part behind the lost start tells the sizes; an empty list's would contradict it.
        std::fputs(labelled_line("field list", "none from the start: its first entries are lost").c_str(), stdout);
        return;
    }
    std::fputs(labelled_line("field list",
                             formatted("%s, %s", counted(list.fields, "field", "fields").c_str(), list_ending(intro.layout, list)))
                   .c_str(),
               stdout);
    std::fputs(labelled_line("by the fields", formatted("header size %" PRIu32 ", record size %" PRIu32 "", list.end,
                list.record_size)).c_str(), stdout);
}

}  // namespace tabkit
