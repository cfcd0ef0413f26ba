/*
 * Replaces the first bytes of the damaged file with its partner's header block, changed only in
 * the record count. The partner supplies layout, header size and record size; the damaged file
 * supplies just its size, from which a count is estimated. That estimate is made even when the
 * user gives a count, because the warnings and the summary set the two side by side. The size and
 * count checks come before the single write, so a run they end leaves the damaged table as it was.
 */
#include "header_repair.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>

#include "record_count.h"
#include "checked_io.h"
#include "file_pair.h"
#include "report.h"
#include "table_kinds.h"
#include "table_layout.h"
#include "visible_text.h"

namespace tabkit {

namespace {

// The largest count the layout's count field holds: 16 bits for II, and the
// signed 32 bits in which III/IV counts are read and stored.
std::int64_t largest_count(TableLayout layout)
{
    return layout == TableLayout::II ? std::numeric_limits<std::uint16_t>::max()
                                     : std::numeric_limits<std::int32_t>::max();
}

std::int32_t estimate_or_fail(TableLayout layout, std::int64_t bad_size, std::uint16_t header_size,
                              std::uint16_t record_size, const std::string& bad_name,
                              const std::string& good_name)
{
    if (record_size == 0) {
        fatal("Unable to estimate records, record size is 0 in -> ", good_name);
    }
    const std::int64_t estimate = estimate_records(bad_size, header_size, record_size);
    // A II file of 66057 bytes with 1-byte records gives (66057 - 521) / 1 = 65536, one past the
    // II limit, and is refused. A negative estimate passes here and is left to
    // refuse_unstorable_count.
    if (estimate > largest_count(layout)) {
        // A wrapped estimate would store a count that describes the wrong records.
        fatal("Unable to estimate records, file too large for record count -> ", bad_name);
    }
    // The cast loses nothing: the upper limit is checked above, and a 16-bit header size keeps the
    // estimate at -65535 or more.
    return static_cast<std::int32_t>(estimate);
}

// A count the field cannot hold as the summary prints it would describe other
// records than the user asked for: refused before anything is written.
void refuse_unstorable_count(TableLayout layout, std::int32_t count, const char* count_argument,
                             const std::string& bad_name)
{
    // Here count is the estimate itself, whose upper limit estimate_or_fail has already checked,
    // so only a negative one is left to refuse.
    if (count_argument[0] == '?') {
        if (count < 0) {
            fatal("Unable to estimate records, file shorter than good file's header -> ",
                  bad_name);
        }
        return;
    }
    // parse_record_count wraps modulo 2^32, so a typed 3000000000 arrives as -1294967296 and is
    // caught as a negative.
    if (count < 0 || count > largest_count(layout)) {
        fatal(layout == TableLayout::II
                  ? "Unable to set record count, not a count from 0 to 65535 -> "
                  : "Unable to set record count, not a count from 0 to 2147483647 -> ",
              visible(count_argument));
    }
}

}  // namespace

void repair_header(FilePair& files, const std::string& bad_name, const std::string& good_name,
                   const char* count_argument)
{
    const std::int64_t bad_size =
        size_or_fail(files.damaged, "Unable to find file info on -> ", bad_name);

    std::fputs("\tReading clean header ....\n", stdout);
    HeaderPrefix prefix{};
    read_or_fail(files.partner, prefix, "Unable to read header length from -> ", good_name);
    const TableLayout layout = layout_from_version(prefix[0]);
    const std::uint16_t header_size = intro_header_size(layout, prefix);
    const std::uint16_t record_size = intro_record_size(layout, prefix);

    // calloc may return a non-null pointer for size 0, so a stated header size of 0 is turned into
    // null by hand and fails below.
    auto* header_bytes =
        header_size == 0 ? nullptr : static_cast<std::uint8_t*>(std::calloc(header_size, 1));
    if (header_bytes == nullptr) {
        fatal("Unable to allocate memory for header record", "");
    }
    const HeaderRecord header(header_bytes, header_size);
    // Reading the prefix moved the position past the start of the block.
    seek_or_fail(files.partner, 0, "Unable to seek BOF of -> ", good_name);
    read_or_fail(files.partner, header, "Unable to read header from -> ", good_name);

    std::fputs("\tSetting record count ....\n", stdout);
    const std::int32_t estimate =
        estimate_or_fail(layout, bad_size, header_size, record_size, bad_name, good_name);
    const std::int32_t count =
        count_argument[0] == '?' ? estimate : parse_record_count(count_argument);
    refuse_unstorable_count(layout, count, count_argument, bad_name);
    const CountField field = record_count_field(layout);
    // A III/IV count fills bytes 4 to 7, so a stated header size below 8 stops here.
    if (field.offset + field.width > header.size()) {
        // Nothing may be stored outside the header block that is written back.
        fatal("Unable to set record count, header too short in -> ", good_name);
    }
    store_record_count(layout, count, header);
    if (count < estimate) {
        report("WARNING - Number of records may be set too low", "", 1);
    } else if (count > estimate) {
        report("WARNING - Number of records may be set too high", "", 1);
    }

    std::fputs("\tWriting clean header .... \n", stdout);
    write_and_flush_or_fail(files.damaged, header, "Unable to write header to -> ", bad_name);

    std::fputs("\n", stdout);
    std::printf("\tFixed file name: %s\n", bad_name.c_str());
    std::printf("\t           type: %s\n", layout_name(layout));
    std::printf("\t           size: %" PRId64 "\n", bad_size);
    std::printf("\t    header size: %u\n", static_cast<unsigned>(header_size));
    std::printf("\t    record size: %u\n", static_cast<unsigned>(record_size));
    std::printf("\t   # of records: %" PRIu32 "\n", static_cast<std::uint32_t>(count));
    std::printf("\t       estimate: %" PRIu32 "\n", static_cast<std::uint32_t>(estimate));

    // Filler up to a 512-byte boundary is counted as records: 1024 bytes with 50-byte records give
    // (1024 - 521) / 50 = 10, however few are real.
    if (layout == TableLayout::II && bad_size % 512 == 0) {
        report("WARNING - Estimate of dBASE II records may be set too high", "", 1);
    }
    std::free(header_bytes);
}

}  // namespace tabkit
