/*
 * Builds the list of changes by comparing wanted bytes with those in the head, and works out the
 * file size that results.
 */
#include "byte_changes.h"

namespace tabkit {

void set_bytes(std::vector<Change>& changes, std::span<const std::uint8_t> head, std::size_t at,
               const ByteBlock& bytes, const std::string& reason)
{
    // head must reach at least to at + bytes.size(), as the copy is not bounds-checked.
    ByteBlock old(head.begin() + static_cast<long>(at), head.begin() + static_cast<long>(at + bytes.size()));
    if (old != bytes) {
        changes.push_back({static_cast<std::int64_t>(at), old, bytes, reason, {}});
    }
}

std::int64_t size_after(std::int64_t size, const std::vector<Change>& changes)
{
    for (const Change& change : changes) {
        size += static_cast<std::int64_t>(change.new_bytes.size()) - static_cast<std::int64_t>(change.old_bytes.size());
    }
    return size;
}

}  // namespace tabkit
