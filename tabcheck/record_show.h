// tabcheck --show: the first and the last records decoded by the field list,
// at the layout the records were found at, on the page or in the JSON report.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "code_page.h"
#include "record_fields.h"
#include "table_facts.h"
#include "table_source.h"

namespace tabkit {

// The records' count shown from each end when --show gives none.
inline constexpr std::int64_t SHOWN_RECORDS = 3;

struct ShownRecord {
    std::int64_t number = 0;  // from 1
    std::vector<std::uint8_t> bytes;
};

struct ShownRecords {
    // Why none are shown: "no_layout", "no_records", or empty.
    std::string_view none_because;
    std::vector<RecordField> fields;  // behind a lost start, the lost fields' bytes as one field
    TextEncoding encoding;
    std::string read_as;  // the page the text is read by where the text tells it, and how sure: else empty
    std::int64_t records = 0;  // in the table
    std::vector<ShownRecord> shown;
};

// The first and the last `count` records; a read that fails is noted in the source.
ShownRecords read_shown_records(TableSource& source, const TableFacts& facts, std::span<const std::uint8_t> head,
                                std::int64_t count);

// The page's part of them.
void print_shown_records(const ShownRecords& records);

}  // namespace tabkit
