// The rescue as a plan of byte changes, each with its reason. Pure: it reads
// no file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "byte_changes.h"
#include "sound_table.h"
#include "table_facts.h"
#include "verdict.h"

namespace tabkit {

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

// The intro rebuilt from the evidence, each field changed apart with its
// reason; a version byte the evidence cannot tell leaves the plan not sure.
void plan_intro(const TableFacts& facts, const Verdict& verdict, std::span<const std::uint8_t> head,
                RescuePlan& plan);

// The record count set to the whole records of `walk`.
void plan_count(TableLayout layout, std::span<const std::uint8_t> head, const RecordWalk& walk, RescuePlan& plan);

}  // namespace tabkit
