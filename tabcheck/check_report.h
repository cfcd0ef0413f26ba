// What tabcheck prints: the header, the field list, the records, each finding
// as a warning, and the verdict with the command lines that rescue the table.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "header_check.h"
#include "record_walk.h"

namespace tabkit {

// A word as a POSIX shell takes it literally: quoted when it holds more than
// letters, digits and a few safe marks, so that a pasted command does only what it says.
std::string shell_word(const std::string& word);

// The name tabcheck suggests for the salvaged header: the table's name
// without its extension, and "_SALVAGE.DBF".
std::string salvage_name(const std::string& table_name);

struct TableFacts {
    HeaderCheck header;
    TailCheck tail;
    FlagWalk flags;
    int first_left_over;  // the byte behind the last whole record, or EOF
};

void print_header_part(const std::string& name, const HeaderCheck& header, std::int64_t file_size,
                       std::span<const std::uint8_t> head);

// Prints the records part, every finding and the verdict; gives the number of findings.
int print_findings_and_verdict(const std::string& name, const TableFacts& facts);

}  // namespace tabkit
