// Where a table's records lie, told by the records themselves: the deletion
// flag (a blank or "*") at every record start, and what lies behind the last
// record (nothing, the end-of-file marker, a partial record).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "descriptor_walk.h"

namespace tabkit {

enum class RecordTail { nothing, marker, partial };

// The records as they lie at one header size and record size.
struct RecordWalk {
    std::uint32_t header_size = 0;
    std::uint32_t record_size = 0;
    std::int64_t by_size = 0;         // whole records the file's size gives behind the header
    std::int64_t records = 0;         // up to the first marker at a record start, else by_size
    RecordTail tail = RecordTail::nothing;
    std::int64_t behind_marker = 0;   // bytes behind the marker
    std::int64_t partial_size = 0;    // bytes of a partial last record
    std::int64_t deleted = 0;         // records flagged "*"
    std::int64_t odd = 0;             // records flagged neither blank nor "*"
    std::int64_t first_odd = -1;      // the first of them, counted from 0
    bool records_behind_marker = false;  // whole records with sound flags lie behind the marker
    bool stopped = false;             // the walk ended at the first odd flag
};

// The offset right behind the last record.
std::int64_t records_end(const RecordWalk& walk);

// Sizes that agree with a whole descriptor list: the header ends where the
// descriptors do, or a backlink behind them, and the records are 1 + the
// field lengths long.
bool sizes_agree(const DescriptorList& list, std::uint32_t header_size, std::uint32_t record_size);

// Walks every record start from `header_size` on; with stop_at_odd the walk
// ends at the first record flagged neither blank nor "*". The header size must
// not pass the file's size, nor the record size be 0. A failing read ends the
// run with a fatal report naming `name`.
RecordWalk walk_records(std::FILE* table, std::int64_t file_size, std::uint32_t header_size,
                        std::uint32_t record_size, bool stop_at_odd, const std::string& name);

// Where the header size the records line up at comes from.
enum class PlacementOrigin { stated, descriptors, backlink };

struct RecordPlacement {
    bool found = false;    // the records line up at one of the sizes tried
    bool certain = false;  // ... and no other size tried is as likely
    PlacementOrigin origin = PlacementOrigin::stated;
    RecordWalk walk;       // there; or, when nothing lines up, at the stated sizes
    bool walked = false;   // walk holds a walk (the stated sizes may allow none)
};

// Tries the stated sizes first; when the records do not line up there and the
// descriptor list is whole, the header sizes where the descriptors end and
// where a backlink behind them would end, with the record size the
// descriptors give or the stated one.
RecordPlacement place_records(std::FILE* table, std::int64_t file_size, const DescriptorList& list,
                              std::uint32_t stated_header_size, std::uint32_t stated_record_size,
                              const std::string& name);

}  // namespace tabkit
