#include "table_source.h"

#include <algorithm>


namespace tabkit {

namespace {

// Reads up to this size go through the cache, which holds a block of twice it.
constexpr std::int64_t SMALL_READ = std::int64_t{1} << 15;

// Reads the file's bytes from `offset` to `end`, all of them there by its size.
bool read_file_part(TableSource& source, std::int64_t offset, std::int64_t end, std::uint8_t* out,
                    const char* message)
{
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
    source.position = -1;
    const auto count = static_cast<std::size_t>(end - offset);
    if (!read_all(source.file, std::span<std::uint8_t>(out, count), message, source.name, source.problem)) {
        return false;
    }
    source.position = end;
    if (source.progress != nullptr) {
        add_bytes_walked(*source.progress, static_cast<std::int64_t>(count));
    }
    return true;
}

// A small read from the cache, the block around it read first where it is not there.
bool read_cached(TableSource& source, std::int64_t offset, std::int64_t end, std::uint8_t* out, const char* message)
{
    const auto cache_end = source.cache_start + static_cast<std::int64_t>(source.cache.size());
    if (offset < source.cache_start || end > cache_end) {
        const std::int64_t start = offset - offset % SMALL_READ;
        const std::int64_t stop = std::min(source.file_bytes, start + 2 * SMALL_READ);
        source.cache.resize(static_cast<std::size_t>(stop - start));
        source.cache_start = start;
        if (!read_file_part(source, start, stop, source.cache.data(), message)) {
            source.cache.clear();
            return false;
        }
    }
    std::copy_n(source.cache.begin() + (offset - source.cache_start), end - offset, out);
    return true;
}

}  // namespace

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
    const auto end = offset + static_cast<std::int64_t>(out.size());
    // The file's part, read in order: a seek only where the last read did not end.
    const std::int64_t from_file_end = std::min(end, source.file_bytes);
    // The head's bytes stand in place of the file's: those are not read.
    const auto head_end = std::min(static_cast<std::int64_t>(source.head.size()), source.file_bytes);
    const std::int64_t read_from = std::max(offset, head_end);
    if (read_from < from_file_end) {
        std::uint8_t* into = out.data() + (read_from - offset);
        const bool read = from_file_end - read_from <= SMALL_READ
                              ? read_cached(source, read_from, from_file_end, into, message)
                              : read_file_part(source, read_from, from_file_end, into, message);
        if (!read) {
            return false;
        }
    }
    // The tail behind it.
    for (std::int64_t at = std::max(offset, source.file_bytes); at < end; ++at) {
        const auto in_tail = static_cast<std::size_t>(at - source.file_bytes);
        out[static_cast<std::size_t>(at - offset)] = in_tail < source.tail.size() ? source.tail[in_tail] : 0;
    }
    // The head in place of the file's first bytes, up to a cut.
    if (offset < head_end) {
        std::copy(source.head.begin() + offset, source.head.begin() + std::min(end, head_end), out.begin());
    }
    if (source.patch_offset >= offset && source.patch_offset < end) {
        out[static_cast<std::size_t>(source.patch_offset - offset)] = source.patch_byte;
    }
    return true;
}

}  // namespace tabkit
