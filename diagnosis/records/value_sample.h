// The values of a sample of records, read at one layout: the first and the
// last records and some between, so that a walk of any size reads few of them.
#pragma once

#include <cstdint>
#include <vector>

#include "record_fields.h"
#include "table_source.h"
#include "value_check.h"

namespace tabkit {

// How many records the sample takes at most.
inline constexpr std::int64_t VALUE_SAMPLE_RECORDS = 240;

// The records of the sample among `records`, in order.
std::vector<std::int64_t> sample_records(std::int64_t records);

// Scores the sampled records of `records` whole records of `record_size`
// bytes from `first` on.
ValueScore sample_values(TableSource& source, std::int64_t first, std::uint32_t record_size, std::int64_t records,
                         const std::vector<RecordField>& fields);

// The score of one record at `offset`, and whether it begins with a flag.
struct RecordReading {
    bool flag = false;
    ValueScore values;
};

RecordReading read_record_at(TableSource& source, std::int64_t offset, std::uint32_t record_size,
                             const std::vector<RecordField>& fields);

}  // namespace tabkit
