/*
 * Copies field slots from the damaged header to the output until the list is complete, the input
 * ends, a rule refuses a slot or the user declines one. Each slot passes through one buffer: read,
 * judged against the totals so far, listed, perhaps confirmed, then written. The written count and
 * record size grow only after the write, and the totals go on to the header completion.
 */
#include "field_scan.h"

#include <array>
#include <cstdio>
#include <span>
#include <string>

#include "answer_line.h"
#include "checked_io.h"
#include "field_listing.h"
#include "file_pair.h"
#include "report.h"
#include "salvage_rules.h"
#include "table_kinds.h"
#include "table_layout.h"

namespace tabkit {

namespace {

constexpr unsigned PAGE_LENGTH = 20;

bool user_accepts_slot()
{
    std::fputs("\tIs this a field? (Y/n) ", stdout);
    const int answer = read_answer_line();
    // End of input counts as the default answer, yes.
    return answer != 'N' && answer != 'n';
}

}  // namespace

ScanTotals scan_fields(FilePair& files, const ExtractSettings& settings, const std::string& bad_name,
                       const std::string& output_name)
{
    ScanTotals totals;
    // Layout II is paged with or without guessing. III_IV is paged only when guessing; otherwise
    // the question after each slot already halts the listing.
    const bool pages = settings.layout == TableLayout::II || settings.guess;
    const bool asks = settings.layout == TableLayout::III_IV && !settings.guess;
    std::array<std::uint8_t, MAX_SLOT_SIZE> buffer{};
    // Narrowed to the layout's slot size, so that each read and write moves exactly one slot.
    const std::span<std::uint8_t> slot(buffer.data(), slot_size(settings.layout));

    for (;;) {
        if (salvage_list_complete(settings.layout, totals.fields_written)) {
            break;
        }
        if (read_to_end_or_fail(files.damaged, slot, "Unable to read field info from -> ",
                                bad_name) != slot.size()) {
            break;  // the bad file ended, a partial slot included
        }
        const SlotTaken taken = salvage_takes_slot(settings.layout, settings.guess, totals.fields_written,
                                                   totals.record_size, slot);
        if (taken == SlotTaken::header_full) {
            // This slot would need a header size beyond 16 bits. Where the list ends
            // here anyway, nothing is cut off and nothing is said.
            warn("WARNING - Header full, field list ends after %u fields",
                 static_cast<unsigned>(totals.fields_written));
        } else if (taken == SlotTaken::record_size_full) {
            // Taking this slot would wrap the 16-bit record size.
            warn("WARNING - Record size would pass 65535, field list ends after %u fields",
                 static_cast<unsigned>(totals.fields_written));
        }
        if (taken != SlotTaken::yes) {
            break;
        }
        // A slot the user then declines is counted too, but only III_IV asks, and complete_header
        // uses this count for layout II alone.
        if (!is_blank_slot(slot)) {
            ++totals.nonblank_slots;
        }
        const unsigned number = totals.fields_written + 1U;
        print_listing_line(settings.layout, slot, number);
        if (pages && number % PAGE_LENGTH == 0) {
            std::fputs("Hit RETURN for more fields", stderr);
            read_answer_line();
        }
        // A no ends the whole list; it does not skip just this slot.
        if (asks && !user_accepts_slot()) {
            break;
        }
        write_or_fail(files.partner, slot, "Unable to write field info to -> ", output_name);
        ++totals.fields_written;
        totals.memo_fields = totals.memo_fields || is_memo_type(field_type(slot));
        // Starts from 1, so fields of 10 and 5 bytes give a record size of 16.
        totals.record_size =
            static_cast<std::uint16_t>(totals.record_size + field_length(settings.layout, slot));
    }
    return totals;
}

}  // namespace tabkit
