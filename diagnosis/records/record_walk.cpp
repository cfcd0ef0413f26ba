#include "record_walk.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "flag_scan.h"
#include "table_layout.h"

namespace tabkit {

namespace {

// 128 KiB: few reads, yet small enough to stay in the processor's cache (1 MiB
// blocks walked a cached 4 GiB table seven times slower than cat reads it).
constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 17;
constexpr std::size_t PAGE_SIZE = 4096;

// What lies behind the last record, once the flags are known.
void find_tail(RecordWalk& walk, const FlagScan& scan, std::int64_t file_size, int byte_behind)
{
    const std::int64_t size_end = walk.header_size + walk.by_size * walk.record_size;
    if (scan.marker_at >= 0) {
        walk.records = scan.marker_at;
        walk.tail = RecordTail::marker;
        walk.behind_marker = file_size - records_end(walk) - 1;
        walk.records_behind_marker = scan.sound_behind_marker && walk.records + 1 < walk.by_size;
        walk.flags_behind_marker = scan.flags_behind_marker;
        walk.deleted_behind_marker = scan.deleted_behind_marker;
    } else if (size_end == file_size) {
        walk.tail = RecordTail::nothing;
    } else if (byte_behind == EOF_MARKER) {
        walk.tail = RecordTail::marker;
        walk.behind_marker = file_size - size_end - 1;
    } else {
        walk.tail = RecordTail::partial;
        walk.partial_size = file_size - size_end;
    }
}

}  // namespace

std::int64_t records_end(const RecordWalk& walk)
{
    return static_cast<std::int64_t>(walk.header_size) + walk.records * walk.record_size;
}

bool lines_up(const RecordWalk& walk)
{
    return walk.odd == 0 && !walk.stopped;
}

RecordWalk walk_records(TableSource& source, std::uint32_t header_size, std::uint32_t record_size, bool stop_at_odd)
{
    const std::int64_t file_size = source.size;
    RecordWalk walk;
    walk.header_size = header_size;
    walk.record_size = record_size;
    walk.by_size = (file_size - header_size) / record_size;
    walk.records = walk.by_size;
    // Where the whole records the size gives end.
    const std::int64_t size_end = header_size + walk.by_size * record_size;
    // The byte behind the last whole record tells a marker from a partial record.
    const std::int64_t read_end = std::min(file_size, size_end + 1);

    // One seek, to the header's end; everything after it is read in order.
    // Reads as cat makes them: into a page-aligned buffer, at file offsets that
    // are multiples of the block size (the first read ends at one), so that no
    // copy out of the page cache straddles more pages than it must.
    // No larger than the records need: a small table's walk costs no block of memory fresh from the system.
    const auto block_size = static_cast<std::size_t>(
        std::clamp<std::int64_t>(read_end - header_size, 1, static_cast<std::int64_t>(BLOCK_SIZE)));
    const auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(block_size + PAGE_SIZE);
    const auto address = reinterpret_cast<std::uintptr_t>(storage.get());
    const std::span<std::uint8_t> block(storage.get() + (PAGE_SIZE - address % PAGE_SIZE) % PAGE_SIZE, block_size);
    FlagScan scan = start_flag_scan(header_size, record_size, walk.by_size);
    int byte_behind = -1;
    for (std::int64_t block_start = header_size; block_start < read_end;) {
        const std::int64_t to_boundary =
            static_cast<std::int64_t>(BLOCK_SIZE) - block_start % static_cast<std::int64_t>(BLOCK_SIZE);
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(to_boundary, read_end - block_start));
        // The size said these bytes are there: a short read is a failing one.
        if (!read_source(source, block_start, block.first(wanted), "Unable to read records from -> ")) {
            return walk;  // the problem is the caller's to report
        }
        scan_flags(scan, block.first(wanted), block_start, stop_at_odd);
        if (scan.stopped) {
            break;
        }
        const std::int64_t block_end = block_start + static_cast<std::int64_t>(wanted);
        if (size_end >= block_start && size_end < block_end) {
            byte_behind = block[static_cast<std::size_t>(size_end - block_start)];
        }
        block_start = block_end;
    }
    walk.deleted = scan.deleted;
    walk.odd = scan.odd;
    walk.first_odd = scan.first_odd;
    walk.last_odd = scan.last_odd;
    walk.stopped = scan.stopped;
    if (!scan.stopped) {
        find_tail(walk, scan, file_size, byte_behind);
    }
    return walk;
}

RecordWalk walk_of_multiple(std::int64_t file_size, std::uint32_t header_size, std::uint32_t size, std::uint8_t last)
{
    RecordWalk walk;
    walk.header_size = header_size;
    walk.record_size = size;
    walk.by_size = (file_size - header_size) / size;
    walk.records = walk.by_size;
    const std::int64_t size_end = header_size + walk.by_size * static_cast<std::int64_t>(size);
    if (size_end == file_size) {
        walk.tail = RecordTail::nothing;
    } else if (size_end == file_size - 1 && last == EOF_MARKER) {
        walk.tail = RecordTail::marker;
    } else {
        walk.tail = RecordTail::partial;
        walk.partial_size = file_size - size_end;
    }
    return walk;
}

}  // namespace tabkit
