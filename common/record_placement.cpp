#include "record_placement.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "table_kinds.h"
#include "tool_frame.h"

namespace tabkit {

namespace {

// 128 KiB: few reads, yet small enough to stay in the processor's cache (1 MiB
// blocks walked a cached 4 GiB table seven times slower than cat reads it).
constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 17;
constexpr std::size_t PAGE_SIZE = 4096;

constexpr std::uint8_t IN_USE_FLAG = ' ';
constexpr std::uint8_t DELETED_FLAG = '*';

bool fits(std::int64_t file_size, std::uint32_t header_size, std::uint32_t record_size)
{
    return record_size != 0 && header_size <= file_size;
}

// Every record start the walk reached holds a flag, and it reached them all.
bool lines_up(const RecordWalk& walk)
{
    return walk.odd == 0 && !walk.stopped;
}

bool clean_end(const RecordWalk& walk)
{
    return walk.tail != RecordTail::partial;
}

}  // namespace

std::int64_t records_end(const RecordWalk& walk)
{
    return static_cast<std::int64_t>(walk.header_size) + walk.records * walk.record_size;
}

bool sizes_agree(const DescriptorList& list, std::uint32_t header_size, std::uint32_t record_size)
{
    return list.whole && (header_size == list.end || header_size == list.end + BACKLINK_SIZE) &&
           record_size == list.record_size;
}

RecordWalk walk_records(std::FILE* table, std::int64_t file_size, std::uint32_t header_size,
                        std::uint32_t record_size, bool stop_at_odd, const std::string& name)
{
    RecordWalk walk;
    walk.header_size = header_size;
    walk.record_size = record_size;
    walk.by_size = (file_size - header_size) / record_size;
    walk.records = walk.by_size;
    // Where the whole records the size gives end.
    const std::int64_t size_end = header_size + walk.by_size * record_size;
    // The byte behind the last whole record tells a marker from a partial record.
    const std::int64_t read_end = std::min(file_size, size_end + 1);

    // The one seek, to the header's end, which a 16-bit header size keeps small;
    // everything after it is read in order.
    seek_or_fail(table, static_cast<long>(header_size), "Unable to seek records in -> ", name);
    // Reads as cat makes them: into a page-aligned buffer, at file offsets that
    // are multiples of the block size (the first read ends at one), so that no
    // copy out of the page cache straddles more pages than it must.
    std::vector<std::uint8_t> storage(BLOCK_SIZE + PAGE_SIZE);
    const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
    const std::span<std::uint8_t> block(storage.data() + (PAGE_SIZE - address % PAGE_SIZE) % PAGE_SIZE, BLOCK_SIZE);
    std::int64_t block_start = header_size;  // file offset of block[0]
    std::int64_t next_start = header_size;   // file offset of record `record`'s flag
    std::int64_t record = 0;
    bool marker_seen = false;
    bool behind_all_sound = true;
    int byte_behind = -1;
    while (block_start < read_end) {
        const std::int64_t to_boundary = static_cast<std::int64_t>(BLOCK_SIZE) - block_start % static_cast<std::int64_t>(BLOCK_SIZE);
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(to_boundary, read_end - block_start));
        // The size said these bytes are there: a short read is a failing one.
        read_or_fail(table, block.first(wanted), "Unable to read records from -> ", name);
        const std::int64_t block_end = block_start + static_cast<std::int64_t>(wanted);
        while (record < walk.by_size && next_start < block_end) {
            // The records in use, the most of any table, cost one test each;
            // every other flag leaves this tight loop.
            const std::int64_t in_block =
                std::min<std::int64_t>((block_end - next_start + record_size - 1) / record_size, walk.by_size - record);
            auto at = static_cast<std::size_t>(next_start - block_start);
            const std::size_t stop = at + static_cast<std::size_t>(in_block) * record_size;
            if (!marker_seen) {
                // Eight flags a test where they lie in the block, one at a time for the rest.
                const std::size_t step = record_size;
                while (at + 7 * step < stop &&
                       ((block[at] ^ IN_USE_FLAG) | (block[at + step] ^ IN_USE_FLAG) |
                        (block[at + 2 * step] ^ IN_USE_FLAG) | (block[at + 3 * step] ^ IN_USE_FLAG) |
                        (block[at + 4 * step] ^ IN_USE_FLAG) | (block[at + 5 * step] ^ IN_USE_FLAG) |
                        (block[at + 6 * step] ^ IN_USE_FLAG) | (block[at + 7 * step] ^ IN_USE_FLAG)) == 0) {
                    at += 8 * step;
                }
                while (at < stop && block[at] == IN_USE_FLAG) {
                    at += record_size;
                }
            }
            const auto passed = static_cast<std::int64_t>((at - static_cast<std::size_t>(next_start - block_start)) /
                                                          record_size);
            record += passed;
            next_start += passed * record_size;
            if (at >= stop) {
                continue;
            }
            const std::uint8_t flag = block[at];
            if (marker_seen) {
                behind_all_sound = behind_all_sound && (flag == IN_USE_FLAG || flag == DELETED_FLAG);
            } else if (flag == DELETED_FLAG) {
                ++walk.deleted;
            } else if (flag == EOF_MARKER) {
                // No flag is ever the marker: the records end here.
                marker_seen = true;
                walk.records = record;
            } else {
                if (walk.odd++ == 0) {
                    walk.first_odd = record;
                }
                if (stop_at_odd) {
                    walk.stopped = true;
                    return walk;
                }
            }
            ++record;
            next_start += record_size;
        }
        if (size_end >= block_start && size_end < block_end) {
            byte_behind = block[static_cast<std::size_t>(size_end - block_start)];
        }
        block_start = block_end;
    }

    if (marker_seen) {
        walk.tail = RecordTail::marker;
        walk.behind_marker = file_size - records_end(walk) - 1;
        walk.records_behind_marker = behind_all_sound && walk.records + 1 < walk.by_size;
    } else if (size_end == file_size) {
        walk.tail = RecordTail::nothing;
    } else if (byte_behind == EOF_MARKER) {
        walk.tail = RecordTail::marker;
        walk.behind_marker = file_size - size_end - 1;
    } else {
        walk.tail = RecordTail::partial;
        walk.partial_size = file_size - size_end;
    }
    return walk;
}

RecordPlacement place_records(std::FILE* table, std::int64_t file_size, const DescriptorList& list,
                              std::uint32_t stated_header_size, std::uint32_t stated_record_size,
                              const std::string& name)
{
    RecordPlacement placement;
    const bool stated_agrees = sizes_agree(list, stated_header_size, stated_record_size);
    if (fits(file_size, stated_header_size, stated_record_size) &&
        (!list.whole || stated_header_size >= list.end)) {
        placement.walk = walk_records(table, file_size, stated_header_size, stated_record_size, false, name);
        placement.walked = true;
        // Sizes of their own need records to show them, or an exact end.
        if (lines_up(placement.walk) &&
            (stated_agrees || placement.walk.records > 0 || clean_end(placement.walk))) {
            placement.found = true;
            placement.certain = true;
            return placement;
        }
    }
    if (!list.whole) {
        return placement;
    }

    // Each other pair of sizes once, the stated header size first; one pad
    // byte behind the terminator only where a 0x00 stands there.
    const std::uint32_t header_sizes[] = {stated_header_size, list.end, list.end + BACKLINK_SIZE, list.end + 1};
    const PlacementOrigin origins[] = {PlacementOrigin::stated, PlacementOrigin::descriptors,
                                       PlacementOrigin::backlink, PlacementOrigin::descriptors};
    const std::size_t header_choices = list.null_behind_terminator ? 4 : 3;
    const std::uint32_t record_sizes[] = {list.record_size, stated_record_size};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tried{{stated_header_size, stated_record_size}};
    std::vector<RecordPlacement> lined_up;
    std::size_t clean = 0;
    for (std::size_t h = 0; h < header_choices; ++h) {
        for (const std::uint32_t record_size : record_sizes) {
            const std::pair<std::uint32_t, std::uint32_t> sizes{header_sizes[h], record_size};
            if (std::find(tried.begin(), tried.end(), sizes) != tried.end() || sizes.first < list.end ||
                !fits(file_size, sizes.first, sizes.second)) {
                continue;
            }
            tried.push_back(sizes);
            RecordPlacement candidate;
            candidate.walk = walk_records(table, file_size, sizes.first, sizes.second, true, name);
            // Against stated sizes that agree with the descriptors, only records
            // that end exactly where the file does count; and a record size of
            // the intro's own needs records to show it.
            const bool proven = (!stated_agrees || (clean_end(candidate.walk) && candidate.walk.records > 0)) &&
                                (sizes.second == list.record_size || candidate.walk.records > 0);
            if (lines_up(candidate.walk) && proven) {
                candidate.found = true;
                candidate.walked = true;
                candidate.origin = origins[h];
                if (clean_end(candidate.walk)) {
                    ++clean;
                }
                lined_up.push_back(candidate);
            }
        }
    }
    if (lined_up.empty()) {
        return placement;
    }
    std::size_t chosen = 0;
    while (clean > 0 && !clean_end(lined_up[chosen].walk)) {
        ++chosen;
    }
    // Only a lone pair of sizes whose records end exactly where the file does
    // is proof: flags alone line up by chance where a column is all blanks.
    const bool certain = clean == 1;
    placement = lined_up[chosen];
    placement.certain = certain;
    return placement;
}

}  // namespace tabkit
