// The fields lost at the start of a header rebuilt from the records' values:
// the lost span of an evenly spread choice of records cut into fields and
// typed (infer_fields), named LOST_1, LOST_2, ..., and a number, date or
// logical that any record's value does not read as made C. What tabrescue
// --rebuild writes and tabexport reads a table behind a lost start by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "field_inference.h"
#include "record_fields.h"
#include "table_facts.h"
#include "table_source.h"

namespace tabkit {

struct RebuiltField {
    RecordField field;      // name, type, offset in the record, length, decimals
    Inference told = Inference::no_signal;
    std::string sample;     // a value that is not blank, as it reads
};

struct RebuiltFields {
    std::vector<RebuiltField> fields;  // none where the span does not part into the lost count
    std::int64_t rows_read = 0;        // the records the values were read from
};

// For a table whose lost start was found (facts.lost_start.found); a failing
// read is noted in the source.
RebuiltFields rebuild_lost_fields(TableSource& source, const TableFacts& facts);

}  // namespace tabkit
