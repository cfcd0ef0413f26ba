// Where a table's records lie, told by the records themselves: the header
// sizes the descriptors allow, tried with the record sizes they and the intro
// give, and the walk at each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "descriptor_walk.h"
#include "record_walk.h"

namespace tabkit {

// Where the records begin, seen from the header terminator.
enum class RecordStart {
    unknown,          // no whole descriptor list to tell
    terminator,       // right behind it
    backlink,         // behind a 263-byte backlink
    gap,              // behind other bytes
};

struct RecordPlacement {
    bool found = false;    // the records line up at one of the sizes tried
    bool certain = false;  // ... and no other size tried is as likely
    RecordWalk walk;       // there; or, when nothing lines up, at the stated sizes
    bool walked = false;   // walk holds a walk (the stated sizes may allow none)
    RecordStart start = RecordStart::unknown;  // for the header size of walk
};

// Sizes that agree with a whole descriptor list: the header ends where the
// descriptors do, or a backlink behind them, and the records are 1 + the
// field lengths long.
bool sizes_agree(const DescriptorList& list, std::uint32_t header_size, std::uint32_t record_size);

// Where records at `header_size` begin, seen from the list's terminator.
RecordStart record_start(const DescriptorList& list, std::uint32_t header_size);

// Tries the stated sizes first; when the records do not line up there and the
// descriptor list is whole, the header sizes where the descriptors end and
// where a backlink behind them would end, with the record size the
// descriptors give or the stated one. A read that fails ends the placement,
// with the problem noted.
RecordPlacement place_records(std::FILE* table, std::int64_t file_size, const DescriptorList& list,
                              std::uint32_t stated_header_size, std::uint32_t stated_record_size,
                              const std::string& name, FileProblem& problem);

}  // namespace tabkit
