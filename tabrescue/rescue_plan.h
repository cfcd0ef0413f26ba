// The rescue as a plan: every change to the table as its offset, the bytes
// there now, the bytes it gets and the reason. Pure: it reads no file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "table_facts.h"
#include "verdict.h"

namespace tabkit {

using ByteBlock = std::vector<std::uint8_t>;

struct Change {
    std::int64_t offset = 0;
    ByteBlock old_bytes;  // what the table holds there; empty for an append
    ByteBlock new_bytes;  // what the rescue puts there; empty for a removal
    std::string reason;
};

// A sound table of the same structure, where one is given, and how the damaged
// table's records lie at its sizes.
struct SoundTable {
    bool given = false;
    std::string name;
    IntroFields intro{};
    DescriptorList list;
    ByteBlock header;     // its header block
    RecordWalk records;   // the damaged table's records at its sizes
    bool walked = false;  // records holds a walk
};

struct RescuePlan {
    bool sure = false;            // a plan the evidence bears out, possibly of no change
    std::string why_not;          // otherwise, why not
    bool sound_table_helps = false;  // a sound table of the same structure would do
    std::vector<Change> changes;  // overwrites in file order, then a removal, then an append
};

// `head` holds the table's first bytes (all of its header), `behind` the
// bytes behind its last whole record.
RescuePlan plan_table_rescue(const TableFacts& facts, const Verdict& verdict, std::span<const std::uint8_t> head,
                             std::span<const std::uint8_t> behind, const SoundTable& sound);

// The table's size once the plan is applied.
std::int64_t size_after(std::int64_t size, const std::vector<Change>& changes);

}  // namespace tabkit
