// What the rescue programs learn of a table before they judge it: the intro,
// the field descriptors, what tabglean would make of them, where the records
// lie, the memo file beside it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "descriptor_walk.h"
#include "file_problem.h"
#include "memo_file.h"
#include "record_placement.h"
#include "salvage_rules.h"
#include "table_layout.h"

namespace tabkit {

struct TableFacts {
    std::int64_t file_size = 0;
    IntroFields intro{};
    DescriptorList list;
    SalvageForecast salvage;
    RecordPlacement placement;
    MemoFile memo;  // looked for only where there are memo fields
};

// The intro and the descriptors, from the file's first bytes (`head`, at least
// HEADER_PREFIX_SIZE of them). A version byte that is lost leaves the layout
// open: the II layout is taken when only its slots make a whole field list.
TableFacts read_header_facts(std::span<const std::uint8_t> head, std::int64_t file_size);

// Where the records lie and the memo file: reads the table. A read that fails
// is a problem noted, and the facts are then not to be judged.
void find_records(std::FILE* table, const std::string& name, TableFacts& facts, FileProblem& problem);

// The records lie behind a 263-byte backlink.
inline bool behind_backlink(const TableFacts& facts)
{
    return facts.placement.found && facts.placement.start == RecordStart::backlink;
}

}  // namespace tabkit
