// The damaged stretches of a table's records: read record by record at one
// layout, a record is whole where its flag, its values and the way its
// values are aligned fit the rest of the table; where they stop fitting, the
// next place where records fit again is looked for byte by byte, so that an
// inserted or a lost byte, a block of zeros or bytes that fit no record show
// as one stretch each, and the records around them are kept in step.
#pragma once

#include <cstdint>
#include <vector>

#include <span>
#include <string>

#include "record_fields.h"
#include "record_stretches.h"
#include "table_source.h"

namespace tabkit {

// The layout to read damaged records at: where the records were placed, or
// the stated sizes where they agree with the descriptors, or else the
// descriptors' own; none without a whole descriptor list.
struct RecordLayout {
    bool found = false;
    std::uint32_t header_size = 0;
    std::uint32_t record_size = 0;
    std::vector<RecordField> fields;
};

// Walks the records from `header_size` on; a failing read is noted in the source.
// Where `stated_count` (the header's record count, -1 for none) and the size
// tell how many bytes one stretch gained or lost, the stretch is told so.
RecordStretches find_stretches(TableSource& source, std::uint32_t header_size, std::uint32_t record_size,
                               const std::vector<RecordField>& fields, std::int64_t stated_count = -1);

// Whether find_stretches reads the first record whole. Where it does not, no
// walk is needed to tell out_of_step_inside's answer: none.
bool first_record_whole(TableSource& source, std::uint32_t header_size, std::uint32_t record_size,
                        const std::vector<RecordField>& fields);

// The first record (from 0) of a stretch inside the records, where the
// records before it and most of them are whole and records behind it read
// whole again, in a row: -1 where there is none.
std::int64_t out_of_step_inside(const RecordStretches& found);

// What a stretch is, for the reports: "a block of zeros", "bytes that fit no
// record: 1 byte inserted", ...
std::string stretch_words(const Stretch& stretch, std::uint32_t record_size);

// The lines both programs print: each stretch (the first 20 of them), then
// "96 records whole, 4 left out in 3 stretches", and why records that read
// whole are left out where they are; each line whole, its tab and line feed
// included.
std::vector<std::string> stretch_lines(const RecordStretches& found);

}  // namespace tabkit
