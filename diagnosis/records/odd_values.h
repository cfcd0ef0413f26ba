// Values inside records that lie where the header says, yet do not read as
// their fields' types say: numbers stored as "0   .", impossible dates. Data
// damage inside sound records, named for a note, never header damage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record_fields.h"
#include "record_walk.h"
#include "table_source.h"

namespace tabkit {

struct OddValue {
    std::int64_t record = 0;  // from 0
    std::string field;        // its name as the slot holds it
    std::vector<std::uint8_t> bytes;
};

struct OddValues {
    std::int64_t count = 0;       // in every record of the walk
    std::vector<OddValue> first;  // the first few of them, in record order
};

// How many of them the note shows.
inline constexpr std::size_t ODD_VALUES_SHOWN = 3;

// Reads every whole record of `walk`; a failing read is noted in the source.
OddValues find_odd_values(TableSource& source, const RecordWalk& walk, const std::vector<RecordField>& fields);

// Whether the values that fail among the sampled records of a layout condemn
// it: more than a few, beyond the values a writer stores the same way in
// every record of a field where they fail (numbers stored as "0   ."), and
// more than the few odd values real tables hold (value_check's share).
bool failures_condemn(TableSource& source, std::int64_t first, std::uint32_t record_size, std::int64_t records,
                      const std::vector<RecordField>& fields);

}  // namespace tabkit
