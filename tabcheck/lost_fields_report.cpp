/*
 * Prints what can still be told of a field list whose start is lost. Where descriptors survive,
 * they are listed under their old numbers, followed by what the records tell; where none do, the
 * records alone are reported. In both cases lost.found decides whether sizes are given or the
 * reason why there are none.
 */
#include "lost_fields_report.h"

#include <cinttypes>
#include <cstdio>

#include "field_listing.h"
#include "fitted_lines.h"
#include "formatted_text.h"
#include "finding_report.h"

namespace tabkit {

namespace {

// Nothing of the list survives: what the records alone tell of it.
void print_list_by_records(const LostStart& lost)
{
    // Neither a result nor a reason means the records were not searched for a lost list, so
    // nothing is printed, not even the heading.
    if (!lost.by_records && lost.why.empty()) {
        return;
    }
    std::fputs("\n\tFields by the records alone ....\n", stdout);
    if (!lost.found) {
        std::fputs(labelled_line("by records", formatted("no record size for certain: %s", lost.why.c_str())).c_str(),
                   stdout);
        return;
    }
    std::fputs(labelled_line("by records",
                             formatted("header size %" PRIu32 ", record size %" PRIu32 ", %s%s", lost.header_size,
                                       lost.record_size, counted(lost.records, "record", "records").c_str(),
                                       lost.backlink ? ", behind a 263-byte backlink" : ""))
                   .c_str(),
               stdout);
    // first_whole is the number of records ahead of the first whole one: with 3, the first three
    // lie in the lost bytes.
    if (lost.first_whole > 0) {
        std::fputs(labelled_line("lost records", formatted("%s, in the lost bytes",
                                                           counted(lost.first_whole, "record", "records").c_str()))
                       .c_str(),
                   stdout);
    }
    // The range starts at 1 because byte 0 of a record is its deletion flag and belongs to no
    // field.
    std::fputs(labelled_line("lost fields",
                             formatted("%u, the header's size tells, over bytes 1 to %" PRIu32 " of each record",
                                       static_cast<unsigned>(lost.lost), lost.lost_bytes))
                   .c_str(),
               stdout);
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
    // The numbering goes on behind the lost fields: with 2 lost, the first survivor is field 3.
    unsigned number = lost.lost + 1U;
    // With the first slot at 96 and the terminator at 192, the slots at 96, 128 and 160 are
    // listed. The terminator must lie a multiple of 32 bytes behind the first slot and inside the
    // head, or the last subspan would take in bytes that are no descriptor.
    for (std::uint32_t at = lost.first_slot_at; at < lost.terminator_at; at += 32) {
        print_listing_line(TableLayout::III_IV, head.subspan(at, 32), number++, ListingBytes::visible);
    }
    // The loop leaves number one past the last field: with 2 lost and 3 listed it is 6, and 6 - 1
    // - 2 gives the 3 fields.
    std::fputs(
        labelled_line("field list",
                      formatted("%s behind %s, ending at the header terminator at %" PRIu32 "", counted(number - 1U - lost.lost, "field", "fields").c_str(),
                                counted(lost.lost, "lost one", "lost ones").c_str(), lost.terminator_at))
            .c_str(),
        stdout);
    // The surviving fields are already listed by now; only the sizes and the lost bytes depend on
    // the records, so they alone are dropped.
    if (!lost.found) {
        std::fputs(labelled_line("by records", formatted("no record size for certain: %s", lost.why.c_str())).c_str(),
                   stdout);
        return;
    }
    std::fputs(labelled_line("by records",
                             formatted("header size %" PRIu32 ", record size %" PRIu32 ", %s%s", lost.header_size,
                                       lost.record_size, counted(lost.records, "record", "records").c_str(),
                                       lost.backlink ? ", behind a 263-byte backlink" : ""))
                   .c_str(),
               stdout);
    std::fputs(labelled_line("lost fields", formatted("%u, over bytes 1 to %" PRIu32 " of each record",
                                                      static_cast<unsigned>(lost.lost), lost.lost_bytes))
                   .c_str(),
               stdout);
}

}  // namespace tabkit
