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
#include "table_facts.h"
#include "table_source.h"

namespace tabkit {

struct Stretch {
    std::int64_t offset = 0;        // in the table
    std::int64_t length = 0;
    std::int64_t first_record = 0;  // from 0: the records read before it, kept or left out
    std::int64_t records = 0;       // the records it takes the place of, at least 1
    bool zeros = false;             // every byte 0
    bool at_end = false;            // the table ends in it: no records fit behind it
    // It takes in the record before it, or the one behind it, that reads
    // whole next to damage that may reach into it unseen.
    bool whole_before = false;
    bool whole_after = false;
};

// A run of whole records, `count` of them from `offset` on.
struct KeptRun {
    std::int64_t offset = 0;
    std::int64_t count = 0;
};

struct RecordStretches {
    std::uint32_t header_size = 0;
    std::uint32_t record_size = 0;
    std::vector<KeptRun> kept;
    std::vector<Stretch> stretches;
    std::int64_t kept_records = 0;
    std::int64_t left_out_records = 0;
    bool marker = false;  // the table ends in an end-of-file marker, behind the records
    // Bytes left over at the end, yet records read whole back from the end at
    // another step too: bytes lost or inserted somewhere no value shows, or a cut.
    bool end_in_step_too = false;
};

// The layout to read damaged records at: where the records were placed, or
// the stated sizes where they agree with the descriptors, or else the
// descriptors' own; none without a whole descriptor list.
struct RecordLayout {
    bool found = false;
    std::uint32_t header_size = 0;
    std::uint32_t record_size = 0;
    std::vector<RecordField> fields;
};

RecordLayout damaged_records_layout(const TableFacts& facts, std::span<const std::uint8_t> head);

// Walks the records from `header_size` on; a failing read is noted in the source.
RecordStretches find_stretches(TableSource& source, std::uint32_t header_size, std::uint32_t record_size,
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
