/*
 * Works out 64-bit checksums of a file as it stands, or as it would stand with one side of its
 * changes laid over it, without writing to it. sum_as_changed builds the wanted content block by
 * block in memory and carries the sum on through add_to_sum. sums_of_rescue runs it twice, for the
 * file before and after.
 */
#include "file_sums.h"

#include <algorithm>

namespace tabkit {

namespace {

// 1048576 bytes, which bounds the memory used per block. The result does not depend on it: 2500000
// bytes go as two full blocks and one of 402848.
constexpr std::int64_t SUM_BLOCK = std::int64_t{1} << 20;

const ByteBlock& side_of(const Change& change, ChangeSide side)
{
    return side == ChangeSide::new_bytes ? change.new_bytes : change.old_bytes;
}

}  // namespace

std::uint64_t add_to_sum(std::uint64_t sum, std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes) {
        sum = (sum ^ byte) * 1099511628211ULL;
    }
    return sum;
}

bool sum_as_changed(std::FILE* file, const std::string& name, std::int64_t size, const std::vector<Change>& changes,
                    ChangeSide side, std::uint64_t& sum, FileProblem& problem)
{
    std::int64_t file_size = 0;
    if (!size_of_file(file, file_size, "Unable to find file info on -> ", name, problem)) {
        return false;
    }
    sum = SUM_START;
    ByteBlock block;
    std::vector<bool> laid;
    for (std::int64_t at = 0; at < size; at += SUM_BLOCK) {
        const std::int64_t length = std::min(SUM_BLOCK, size - at);
        block.assign(static_cast<std::size_t>(length), 0);
        laid.assign(static_cast<std::size_t>(length), false);
        // With 100 bytes in the file and a size of 150, 100 are read and changes must supply the
        // rest. Past the file's end the difference is negative and becomes 0.
        const std::int64_t readable = std::clamp<std::int64_t>(file_size - at, 0, length);
        std::size_t got = 0;
        if (readable > 0 &&
            (!seek_far(file, at, "Unable to seek in -> ", name, problem) ||
             !read_up_to(file, std::span(block).first(static_cast<std::size_t>(readable)), got,
                         "Unable to read from -> ", name, problem))) {
            return false;
        }
        std::fill(laid.begin(), laid.begin() + static_cast<long>(got), true);
        for (const Change& change : changes) {
            const ByteBlock& bytes = side_of(change, side);
            // The part of the change inside this block; with no overlap `from` is not below `to`
            // and nothing is copied. Where changes overlap, the later one wins.
            const std::int64_t from = std::max(at, change.offset);
            const std::int64_t to = std::min(at + length, change.offset + static_cast<std::int64_t>(bytes.size()));
            for (std::int64_t i = from; i < to; ++i) {
                block[static_cast<std::size_t>(i - at)] = bytes[static_cast<std::size_t>(i - change.offset)];
                laid[static_cast<std::size_t>(i - at)] = true;
            }
        }
        if (std::find(laid.begin(), laid.end(), false) != laid.end()) {
            return false;
        }
        sum = add_to_sum(sum, block);
    }
    return true;
}

bool sums_of_rescue(std::FILE* file, const std::string& name, std::int64_t size, const std::vector<Change>& changes,
                    FileSums& sums, FileProblem& problem)
{
    if (!sum_as_changed(file, name, size, {}, ChangeSide::new_bytes, sums.before, problem) ||
        !sum_as_changed(file, name, size_after(size, changes), changes, ChangeSide::new_bytes, sums.after, problem)) {
        // A pass can also fail without noting a problem, when a byte is covered by nothing.
        return note_problem(problem, "Unable to read from -> ", name);
    }
    return true;
}

}  // namespace tabkit
