#include "header_completion.h"

#include <array>
#include <cstdio>
#include <span>

#include "checked_io.h"
#include "file_pair.h"
#include "report.h"
#include "salvage_rules.h"
#include "table_layout.h"

namespace tabkit {

namespace {

void check_field_count(const ExtractSettings& settings, const ScanTotals& totals)
{
    const bool doubtful =
        (settings.layout == TableLayout::II && totals.fields_written != II_SLOT_COUNT) ||
        (settings.type_char == '3' && totals.fields_written > III_MAX_FIELDS);
    if (doubtful) {
        warn("WARNING - Found %d fields, number of fields may be incorrect",
             static_cast<int>(totals.fields_written));
    }
}

}  // namespace

void complete_header(FilePair& files, const ExtractSettings& settings, const ScanTotals& totals,
                     const std::string& output_name)
{
    check_field_count(settings, totals);

    // A II header is only complete with all 32 slots in use.
    const bool terminated = settings.layout == TableLayout::III_IV ||
                            totals.nonblank_slots >= II_SLOT_COUNT;
    const std::array<std::uint8_t, 2> tail{terminated ? HEADER_TERMINATOR : std::uint8_t{0},
                                           EOF_MARKER};
    // The flush puts the slots and the tail on disk now, so that a full disk is
    // reported as the failed write it is and not as a failed seek.
    write_and_flush_or_fail(files.partner, tail, "Unable to write EOF marker to -> ", output_name);

    const std::uint16_t header_size = header_size_for(settings.layout, totals.fields_written);
    HeaderIntro intro_bytes{};
    build_intro(settings.layout, SALVAGE_DATE, header_size, totals.record_size, intro_bytes);
    // Readers find the memo file's format by the version byte alone.
    intro_bytes[0] = salvage_version(settings.layout, settings.type_char, totals.memo_fields);
    const std::span<const std::uint8_t> intro(intro_bytes.data(), intro_size(settings.layout));

    std::fputs("\tWriting new header intro ....\n", stdout);
    seek_or_fail(files.partner, 0, "Unable to seek BOF in -> ", output_name);
    // Without the flush a full disk would show only at close, after the summary.
    write_and_flush_or_fail(files.partner, intro, "Unable to write header intro to -> ", output_name);

    const unsigned total_fields =
        settings.layout == TableLayout::II ? totals.nonblank_slots : totals.fields_written;
    std::fputs("\n", stdout);
    std::printf("\tFixed header name: %s\n", output_name.c_str());
    std::printf("\t             type: %s\n", salvage_type_name(settings.layout, settings.type_char));
    std::printf("\t      Header size: %u\n", static_cast<unsigned>(header_size));
    std::printf("\t     Total fields: %u\n", total_fields);
    std::printf("\t      Record size: %u\n", static_cast<unsigned>(totals.record_size));
}

}  // namespace tabkit
