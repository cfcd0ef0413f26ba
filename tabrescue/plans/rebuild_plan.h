// tabrescue --rebuild: the lost field descriptors at the start of a header
// rebuilt from the records' values (boundaries and types are guesses, the
// names LOST_1, LOST_2, ...), the surviving descriptors kept as they are and
// the intro built anew from the evidence; no record byte changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_changes.h"
#include "field_inference.h"
#include "file_pair.h"
#include "judged_table.h"
#include "lost_fields.h"
#include "record_fields.h"

namespace tabkit {

struct RebuildPlan {
    bool sure = false;
    std::string why_not;
    std::vector<Change> changes;      // the intro and the lost slots, in file order
    std::vector<RebuiltField> rebuilt;
    std::int64_t rows_read = 0;       // the records the values were read from
};

// The plan for the table open as the damaged file of `files`.
RebuildPlan plan_rebuild(FilePair& files, const std::string& name, const JudgedTable& judged);

// The plan's rebuilt fields, with what told each, on standard output.
void print_rebuilt_fields(const RebuildPlan& plan);

}  // namespace tabkit
