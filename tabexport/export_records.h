// Which records an export takes: on a sound table every record at the layout
// the judgement places them at; on a damaged one every whole record at the
// layout a salvage reads them at, past inserted or lost bytes and around the
// damaged stretches, each with its number in the table; behind a lost start,
// every record with the fields a rebuild gives and the surviving ones. Pure but for the
// walk of the stretches where the judgement did not walk them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "record_fields.h"
#include "record_stretches.h"
#include "table_facts.h"
#include "table_source.h"

namespace tabkit {

// A run of whole records and the number (from 1) of its first one.
struct ExportRun {
    std::int64_t offset = 0;
    std::int64_t count = 0;
    std::int64_t first_number = 1;
};

struct ExportRecords {
    bool found = false;
    std::string why_not;  // not found: "the records fit two layouts alike", ...
    std::uint32_t header_size = 0;
    std::uint32_t record_size = 0;
    std::vector<RecordField> fields;
    std::vector<ExportRun> runs;
    std::vector<Stretch> stretches;  // what is left out, in the order of the table
    std::int64_t whole_records = 0;
    std::int64_t left_out_records = 0;
    std::size_t rebuilt = 0;  // the first fields are a rebuild's guesses, LOST_1 on
};

// A failing read is noted in the source.
ExportRecords export_records(TableSource& source, std::span<const std::uint8_t> head, const TableFacts& facts);

// "records 1,001 to 1,008, 2,000 and 2,417 to 2,420": the records left out,
// the first few stretches of them, "and N more stretches" for the rest.
std::string left_out_words(const std::vector<Stretch>& stretches);

}  // namespace tabkit
