// The one pass over the records: each record's first byte, its deletion flag.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tabkit {

struct FlagWalk {
    std::int64_t odd_flags = 0;    // record starts that hold neither a blank nor "*"
    std::int64_t first_odd = -1;   // the first such record, counted from 0
    std::int64_t deleted = 0;      // records marked "*"
};

// Reads `records` records of `record_size` bytes from `start` in large blocks,
// and leaves the stream right behind the last of them. A failing read ends the
// run with a fatal report naming `name`.
FlagWalk walk_record_flags(std::FILE* table, std::int64_t start, std::uint32_t record_size,
                           std::int64_t records, const std::string& name);

}  // namespace tabkit
