// The rejects file of the stretches a salvage or an export left out, as
// both write it: for each stretch a line that says where its bytes lay in
// the table, the bytes as they are, a line feed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "record_stretches.h"
#include "table_source.h"

namespace tabkit {

// Writes the stretches, read from the table, to `out` (open, and left open
// for the caller to close). 0, or errno's value where a write failed; -1
// where a read failed, noted in the source.
int write_rejects(TableSource& source, const std::vector<Stretch>& stretches, std::uint32_t record_size,
                  std::FILE* out);

}  // namespace tabkit
