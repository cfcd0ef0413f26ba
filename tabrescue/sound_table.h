// A sound table of the same structure, given beside the damaged one, and how
// the damaged table's records lie at its sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "descriptor_walk.h"
#include "record_walk.h"
#include "table_facts.h"
#include "table_layout.h"

namespace tabkit {

struct SoundTable {
    bool given = false;
    std::string name;
    IntroFields intro{};
    DescriptorList list;
    std::vector<std::uint8_t> header;  // its header block
    RecordWalk records;                // the damaged table's records at its sizes
    bool walked = false;               // records holds a walk
};

// Opens `name` as the run's partner file and walks the damaged table, open as
// the run's damaged file, at its sizes.
SoundTable read_sound_table(const std::string& name, const TableFacts& facts, const std::string& table_name);

}  // namespace tabkit
