#include "record_walk.h"

#include <vector>

#include "tool_frame.h"

namespace tabkit {

namespace {

// 128 KiB: few reads, yet small enough to stay in the processor's cache (1 MiB
// blocks walked a cached 4 GiB table seven times slower than cat reads it).
constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 17;

}  // namespace

FlagWalk walk_record_flags(std::FILE* table, std::int64_t start, std::uint32_t record_size,
                           std::int64_t records, const std::string& name)
{
    FlagWalk walk;
    // The one seek, to the header's end; everything after it is read in order,
    // so no offset needs more than a long.
    if (std::fseek(table, static_cast<long>(start), SEEK_SET) != 0) {
        fatal("Unable to seek records in -> ", name);
    }
    std::vector<std::uint8_t> block(BLOCK_SIZE);
    const std::int64_t end = start + records * record_size;
    std::int64_t block_start = start;  // file offset of block[0]
    std::int64_t next_flag = start;    // file offset of the next record's first byte
    std::int64_t record = 0;
    while (next_flag < end) {
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(BLOCK_SIZE, end - block_start));
        const std::size_t got = std::fread(block.data(), 1, wanted, table);
        if (got != wanted) {
            // The size said these bytes are there: a short read is a failing one.
            fatal("Unable to read records from -> ", name);
        }
        const std::int64_t block_end = block_start + static_cast<std::int64_t>(got);
        for (; next_flag < block_end; next_flag += record_size, ++record) {
            const std::uint8_t flag = block[static_cast<std::size_t>(next_flag - block_start)];
            if (flag == '*') {
                ++walk.deleted;
            } else if (flag != ' ') {
                if (walk.odd_flags++ == 0) {
                    walk.first_odd = record;
                }
            }
        }
        block_start = block_end;
    }
    return walk;
}

}  // namespace tabkit
