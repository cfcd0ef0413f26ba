#include "lost_fields_report.h"

#include <cinttypes>
#include <cstdio>

#include "field_listing.h"
#include "finding_report.h"

namespace tabkit {

namespace {

// Nothing of the list survives: what the records alone tell of it.
void print_list_by_records(const LostStart& lost)
{
    if (!lost.by_records && lost.why.empty()) {
        return;
    }
    std::fputs("\n\tFields by the records alone ....\n", stdout);
    if (!lost.found) {
        std::printf("\t     by records: no record size for certain: %s\n", lost.why.c_str());
        return;
    }
    std::printf("\t     by records: header size %" PRIu32 ", record size %" PRIu32 ", %s%s\n", lost.header_size,
                lost.record_size, counted(lost.records, "record", "records").c_str(),
                lost.backlink ? ", behind a 263-byte backlink" : "");
    if (lost.first_whole > 0) {
        std::printf("\t   lost records: %s, in the lost bytes\n", counted(lost.first_whole, "record", "records").c_str());
    }
    std::printf("\t    lost fields: %u, the header's size tells, over bytes 1 to %" PRIu32 " of each record\n",
                static_cast<unsigned>(lost.lost), lost.lost_bytes);
}

}  // namespace

void print_lost_fields_part(const TableFacts& facts, std::span<const std::uint8_t> head)
{
    const LostStart& lost = facts.lost_start;
    if (!lost.survivors) {
        print_list_by_records(lost);
        return;
    }
    std::fputs("\n\tFields behind a lost start ....\n", stdout);
    unsigned number = lost.lost + 1U;
    for (std::uint32_t at = lost.first_slot_at; at < lost.terminator_at; at += 32) {
        print_listing_line(TableLayout::III_IV, head.subspan(at, 32), number++, ListingBytes::visible);
    }
    std::printf("\t    descriptors: %u behind %s, ending at the header terminator at %" PRIu32 "\n",
                number - 1U - lost.lost, counted(lost.lost, "lost slot", "lost slots").c_str(), lost.terminator_at);
    if (!lost.found) {
        std::printf("\t     by records: no record size for certain: %s\n", lost.why.c_str());
        return;
    }
    std::printf("\t     by records: header size %" PRIu32 ", record size %" PRIu32 ", %s%s\n", lost.header_size,
                lost.record_size, counted(lost.records, "record", "records").c_str(),
                lost.backlink ? ", behind a 263-byte backlink" : "");
    std::printf("\t    lost fields: %u, over bytes 1 to %" PRIu32 " of each record\n", static_cast<unsigned>(lost.lost),
                lost.lost_bytes);
}

}  // namespace tabkit
