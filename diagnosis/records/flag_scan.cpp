#include "flag_scan.h"

#include <algorithm>

#include "table_layout.h"

namespace tabkit {

namespace {

// Past the run of in-use flags that starts at `at`: the records in use, the
// most of any table, cost one test each, eight at a time where they lie in
// the block.
std::size_t skip_in_use(std::span<const std::uint8_t> block, std::size_t at, std::size_t stop, std::size_t step)
{
    while (at + 7 * step < stop &&
           ((block[at] ^ IN_USE_FLAG) | (block[at + step] ^ IN_USE_FLAG) | (block[at + 2 * step] ^ IN_USE_FLAG) |
            (block[at + 3 * step] ^ IN_USE_FLAG) | (block[at + 4 * step] ^ IN_USE_FLAG) |
            (block[at + 5 * step] ^ IN_USE_FLAG) | (block[at + 6 * step] ^ IN_USE_FLAG) |
            (block[at + 7 * step] ^ IN_USE_FLAG)) == 0) {
        at += 8 * step;
    }
    while (at < stop && block[at] == IN_USE_FLAG) {
        at += step;
    }
    return at;
}

// Past the run of flags that are neither blank, "*" nor the marker from `at` on.
std::size_t skip_odd(std::span<const std::uint8_t> block, std::size_t at, std::size_t stop, std::size_t step)
{
    while (at < stop && block[at] != IN_USE_FLAG && block[at] != DELETED_FLAG && block[at] != EOF_MARKER) {
        at += step;
    }
    return at;
}

}  // namespace

FlagScan start_flag_scan(std::int64_t first_offset, std::uint32_t record_size, std::int64_t record_starts)
{
    FlagScan scan;
    scan.record_size = record_size;
    scan.record_starts = record_starts;
    scan.next_offset = first_offset;
    return scan;
}

void scan_flags(FlagScan& scan, std::span<const std::uint8_t> block, std::int64_t block_start, bool stop_at_odd)
{
    const std::int64_t block_end = block_start + static_cast<std::int64_t>(block.size());
    const std::size_t step = scan.record_size;
    while (!scan_done(scan) && scan.next_offset < block_end) {
        const std::int64_t in_block = std::min<std::int64_t>(
            (block_end - scan.next_offset + scan.record_size - 1) / scan.record_size, scan.record_starts - scan.next);
        const auto first = static_cast<std::size_t>(scan.next_offset - block_start);
        const std::size_t stop = first + static_cast<std::size_t>(in_block) * step;
        const std::size_t at = scan.marker_at < 0 ? skip_in_use(block, first, stop, step) : first;
        const auto passed = static_cast<std::int64_t>((at - first) / step);
        scan.next += passed;
        scan.next_offset += passed * scan.record_size;
        if (at >= stop) {
            continue;
        }
        const std::uint8_t flag = block[at];
        if (scan.marker_at >= 0) {
            const bool sound = flag == IN_USE_FLAG || flag == DELETED_FLAG;
            scan.sound_behind_marker = scan.sound_behind_marker && sound;
            scan.flags_behind_marker += sound ? 1 : 0;
            scan.deleted_behind_marker += flag == DELETED_FLAG ? 1 : 0;
        } else if (flag == DELETED_FLAG) {
            ++scan.deleted;
        } else if (flag == EOF_MARKER) {
            // No flag is ever the marker: the records end here.
            scan.marker_at = scan.next;
        } else if (stop_at_odd) {
            if (scan.odd++ == 0) {
                scan.first_odd = scan.next;
            }
            scan.last_odd = scan.next;
            scan.stopped = true;
            return;
        } else {
            // A run of odd flags, as a block of zeros or bytes that fit no
            // record holds, counted in one loop.
            const std::size_t run_end = skip_odd(block, at, stop, step);
            const auto run = static_cast<std::int64_t>((run_end - at) / step);
            if (scan.odd == 0) {
                scan.first_odd = scan.next;
            }
            scan.odd += run;
            scan.last_odd = scan.next + run - 1;
            scan.next += run;
            scan.next_offset += run * scan.record_size;
            continue;
        }
        ++scan.next;
        scan.next_offset += scan.record_size;
    }
}

}  // namespace tabkit
