/*
 * Reads ranges of a table that may be pieced together: the file up to file_bytes, a tail in memory
 * behind it, and a head in memory laid over the first bytes. The file is read first and the head
 * copied last, since it overwrites what the file gave. The source carries the file position and a
 * noted problem from one read to the next, and a problem stops the reads that follow.
 */
#include "table_source.h"

#include <algorithm>


namespace tabkit {

TableSource file_source(std::FILE* file, const std::string& name, std::int64_t size)
{
    TableSource source;
    source.file = file;
    source.name = name;
    source.size = size;
    source.file_bytes = size;
    return source;
}

bool read_source(TableSource& source, std::int64_t offset, std::span<std::uint8_t> out, const char* message)
{
    if (failed(source.problem)) {
        return false;
    }
    // With file_bytes at 100, a read of 20 bytes from 90 takes 10 from the file and then tail
    // bytes 0 to 9.
    const auto end = offset + static_cast<std::int64_t>(out.size());
    // The file's part, read in order: a seek only where the last read did not end.
    const std::int64_t from_file_end = std::min(end, source.file_bytes);
    if (offset < from_file_end) {
        const auto count = static_cast<std::size_t>(from_file_end - offset);
        if (source.position != offset) {
            const bool sought =
                offset <= 0x7FFFFFFF
                    ? seek_near(source.file, static_cast<long>(offset), "Unable to seek records in -> ", source.name,
                                source.problem)
                    : seek_far(source.file, offset, "Unable to seek records in -> ", source.name, source.problem);
            if (!sought) {
                return false;
            }
        }
        // Unknown until the read succeeds: -1 matches no real offset, so a failure leaves no stale
        // position to skip a seek by.
        source.position = -1;
        if (!read_all(source.file, out.first(count), message, source.name, source.problem)) {
            return false;
        }
        source.position = from_file_end;
    }
    // The tail behind it.
    for (std::int64_t at = std::max(offset, source.file_bytes); at < end; ++at) {
        // Bytes past the end of the tail read as zero, not as a failure.
        const auto in_tail = static_cast<std::size_t>(at - source.file_bytes);
        out[static_cast<std::size_t>(at - offset)] = in_tail < source.tail.size() ? source.tail[in_tail] : 0;
    }
    // The head in place of the file's first bytes, up to a cut.
    const auto head_end = std::min(static_cast<std::int64_t>(source.head.size()), source.file_bytes);
    for (std::int64_t at = offset; at < std::min(end, head_end); ++at) {
        out[static_cast<std::size_t>(at - offset)] = source.head[static_cast<std::size_t>(at)];
    }
    return true;
}

}  // namespace tabkit
