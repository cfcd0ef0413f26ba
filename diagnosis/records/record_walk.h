// The records as they lie at one header size and record size: the flag at
// every record start, read from the table block by block, and what lies behind
// the last record (nothing, the end-of-file marker, a partial record).
#pragma once

#include <cstdint>

#include "table_source.h"

namespace tabkit {

enum class RecordTail { nothing, marker, partial };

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
    std::int64_t last_odd = -1;       // the last of them
    bool records_behind_marker = false;  // whole records with sound flags lie behind the marker
    std::int64_t flags_behind_marker = 0;  // record starts behind the marker holding a blank or "*"
    std::int64_t deleted_behind_marker = 0;  // ... a "*"
    bool stopped = false;             // the walk ended at the first odd flag
};

// The offset right behind the last record.
std::int64_t records_end(const RecordWalk& walk);

// Every record start the walk reached holds a flag, and it reached them all.
bool lines_up(const RecordWalk& walk);

// Walks every record start from `header_size` on; with stop_at_odd the walk
// ends at the first record flagged neither blank nor "*". The header size must
// not pass the source's size, nor the record size be 0. A failing read ends
// the walk, with the problem noted in the source.
RecordWalk walk_records(TableSource& source, std::uint32_t header_size, std::uint32_t record_size, bool stop_at_odd);

// The walk at `size`, a multiple of a size at which every record start from
// `header_size` on holds a flag and none a marker, whose whole records reach
// the file's end or its last byte (`last`), a marker: as walk_records would
// give it without a read, but for the deleted records, which it does not count.
RecordWalk walk_of_multiple(std::int64_t file_size, std::uint32_t header_size, std::uint32_t size, std::uint8_t last);

}  // namespace tabkit
