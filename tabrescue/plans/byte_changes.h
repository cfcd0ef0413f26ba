// A rescue's changes to a table: each its offset, the bytes there now, the
// bytes it gets and the reason. Pure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tabkit {

using ByteBlock = std::vector<std::uint8_t>;

struct Change {
    std::int64_t offset = 0;
    ByteBlock old_bytes;  // what the table holds there; empty for an append
    ByteBlock new_bytes;  // what the rescue puts there; empty for a removal
    std::string reason;
    // What a plan shows for a large block in place of its bytes, a line each
    // (the bytes themselves go to the undo file alone).
    std::vector<std::string> shown;
};

// A rescue's changes to a file beside the table: its memo file mended, or
// made anew (one append of all its bytes).
struct FilePlan {
    std::string name;
    bool made = false;
    std::int64_t size = 0;  // its size before the rescue; 0 for one made
    std::vector<Change> changes;
};

inline bool is_overwrite(const Change& change)
{
    return !change.old_bytes.empty() && !change.new_bytes.empty();
}

// One change where `bytes` differ from what `head` holds at `at`; none where
// they agree already.
void set_bytes(std::vector<Change>& changes, std::span<const std::uint8_t> head, std::size_t at,
               const ByteBlock& bytes, const std::string& reason);

// The table's size once the changes are applied.
std::int64_t size_after(std::int64_t size, const std::vector<Change>& changes);

}  // namespace tabkit
