#include "record_placement.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "table_kinds.h"

namespace tabkit {

namespace {

using Sizes = std::pair<std::uint32_t, std::uint32_t>;  // header size, record size

bool fits(std::int64_t file_size, std::uint32_t header_size, std::uint32_t record_size)
{
    return record_size != 0 && header_size <= file_size;
}

bool clean_end(const RecordWalk& walk)
{
    return walk.tail != RecordTail::partial;
}

RecordPlacement placed(const DescriptorList& list, const RecordWalk& walk, bool certain)
{
    RecordPlacement placement;
    placement.found = true;
    placement.certain = certain;
    placement.walk = walk;
    placement.walked = true;
    placement.start = record_start(list, walk.header_size);
    return placement;
}

// The other pairs of sizes worth a walk, each once, the stated header size first:
// where the descriptors end, a backlink behind them, and one pad byte behind the
// terminator only where a 0x00 stands there.
std::vector<Sizes> other_sizes(const DescriptorList& list, std::uint32_t stated_header_size,
                               std::uint32_t stated_record_size)
{
    const std::uint32_t header_sizes[] = {stated_header_size, list.end, list.end + BACKLINK_SIZE, list.end + 1};
    const std::size_t header_choices = list.null_behind_terminator ? 4 : 3;
    const std::uint32_t record_sizes[] = {list.record_size, stated_record_size};
    std::vector<Sizes> tried{{stated_header_size, stated_record_size}};
    std::vector<Sizes> others;
    for (std::size_t h = 0; h < header_choices; ++h) {
        for (const std::uint32_t record_size : record_sizes) {
            const Sizes sizes{header_sizes[h], record_size};
            if (std::find(tried.begin(), tried.end(), sizes) == tried.end() && sizes.first >= list.end) {
                tried.push_back(sizes);
                others.push_back(sizes);
            }
        }
    }
    return others;
}

}  // namespace

bool sizes_agree(const DescriptorList& list, std::uint32_t header_size, std::uint32_t record_size)
{
    return list.whole && (header_size == list.end || header_size == list.end + BACKLINK_SIZE) &&
           record_size == list.record_size;
}

RecordStart record_start(const DescriptorList& list, std::uint32_t header_size)
{
    if (!list.whole) {
        return RecordStart::unknown;
    }
    if (header_size == list.end) {
        return RecordStart::terminator;
    }
    return header_size == list.end + BACKLINK_SIZE ? RecordStart::backlink : RecordStart::gap;
}

RecordPlacement place_records(std::FILE* table, std::int64_t file_size, const DescriptorList& list,
                              std::uint32_t stated_header_size, std::uint32_t stated_record_size,
                              const std::string& name, FileProblem& problem)
{
    RecordPlacement placement;
    const bool stated_agrees = sizes_agree(list, stated_header_size, stated_record_size);
    if (fits(file_size, stated_header_size, stated_record_size) &&
        (!list.whole || stated_header_size >= list.end)) {
        placement.walk = walk_records(table, file_size, stated_header_size, stated_record_size, false, name, problem);
        placement.walked = true;
        if (failed(problem)) {
            return placement;
        }
        // Sizes of their own need records to show them, or an exact end.
        if (lines_up(placement.walk) &&
            (stated_agrees || placement.walk.records > 0 || clean_end(placement.walk))) {
            return placed(list, placement.walk, true);
        }
    }
    if (!list.whole) {
        return placement;
    }

    std::vector<RecordWalk> lined_up;
    std::size_t clean = 0;
    for (const Sizes& sizes : other_sizes(list, stated_header_size, stated_record_size)) {
        if (!fits(file_size, sizes.first, sizes.second)) {
            continue;
        }
        const RecordWalk walk = walk_records(table, file_size, sizes.first, sizes.second, true, name, problem);
        if (failed(problem)) {
            return placement;
        }
        // Against stated sizes that agree with the descriptors, only records
        // that end exactly where the file does count; and a record size of
        // the intro's own needs records to show it.
        const bool proven = (!stated_agrees || (clean_end(walk) && walk.records > 0)) &&
                            (sizes.second == list.record_size || walk.records > 0);
        if (lines_up(walk) && proven) {
            clean += clean_end(walk) ? 1U : 0U;
            lined_up.push_back(walk);
        }
    }
    if (lined_up.empty()) {
        return placement;
    }
    std::size_t chosen = 0;
    while (clean > 0 && !clean_end(lined_up[chosen])) {
        ++chosen;
    }
    // Only a lone pair of sizes whose records end exactly where the file does
    // is proof: flags alone line up by chance where a column is all blanks.
    return placed(list, lined_up[chosen], clean == 1);
}

}  // namespace tabkit
