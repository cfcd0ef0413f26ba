/*
 * Reads the first record of a planned table through its source and formats it by the planned field
 * list, for showing before anything is written.
 */
#include "first_record.h"


#include "file_problem.h"
#include "record_fields.h"
#include "record_text.h"

namespace tabkit {

std::string first_record_part(PlannedTable& planned)
{
    const TableFacts& facts = planned.facts;
    const RecordPlacement& placement = facts.placement;
    // A table with no records gives no part, just like one with an incomplete field list.
    if (!placement.found || !facts.list.whole || placement.walk.records == 0) {
        return "";
    }
    const std::vector<RecordField> fields =
        record_fields(facts.intro.layout, planned.head, facts.list, placement.wide);
    std::vector<std::uint8_t> record(placement.walk.record_size);
    // The first record starts right where the header ends.
    if (!read_source(planned.source, placement.walk.header_size, record, "Unable to read records from -> ")) {
        fatal_problem(planned.source.problem);
    }
    std::string part = "\n\tThe first record, read at the new layout ....\n";
    for (const std::string& line : record_lines(fields, record, table_text_encoding(facts))) {
        part += line;
    }
    return part;
}

}  // namespace tabkit
