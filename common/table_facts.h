// What the rescue programs learn of a table before they judge it: the intro,
// the field descriptors, where the records lie, the memo file beside it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "descriptor_walk.h"
#include "memo_file.h"
#include "record_placement.h"
#include "table_layout.h"

namespace tabkit {

struct TableFacts {
    std::int64_t file_size = 0;
    IntroFields intro{};
    DescriptorList list;
    RecordPlacement placement;
    MemoFile memo;  // looked for only where there are memo fields
};

// Opens the table (or ends the run with "Unable to open -> name") with no
// stream buffer: every read is a block of the walk's own, one call each, and
// none is split into a part read directly and a part through the buffer.
std::FILE* open_table(const std::string& name, const char* mode);

// The table's first bytes, as many as a header can hold (all of a shorter
// file), and its size; a file of fewer than 16 bytes, or one of the dBASE 7
// layout, ends the run with its fatal report.
std::vector<std::uint8_t> read_table_head(std::FILE* table, const std::string& name, std::int64_t& file_size);

// The intro and the descriptors, from the file's first bytes (`head`, at least
// HEADER_PREFIX_SIZE of them). A version byte that is lost leaves the layout
// open: the II layout is taken when only its slots make a whole field list.
TableFacts read_header_facts(std::span<const std::uint8_t> head, std::int64_t file_size);

// Where the records lie and the memo file: reads the table.
void find_records(std::FILE* table, const std::string& name, TableFacts& facts);

}  // namespace tabkit
