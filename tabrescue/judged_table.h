// The damaged table as tabrescue reads it: its first bytes, the facts and the
// verdict tabcheck would give, and the bytes behind its last whole record;
// and the verdict on the table a plan would leave, before it is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_changes.h"
#include "record_walk.h"
#include "table_facts.h"
#include "verdict.h"

namespace tabkit {

struct JudgedTable {
    std::vector<std::uint8_t> head;
    TableFacts facts;
    Verdict verdict;
};

// Judges the table open as the run's damaged file from its start on, and
// prints the findings as tabcheck does; a failing read ends the run.
JudgedTable judge_file(const std::string& name);

// The verdict on the table as `changes` would leave it, read from the run's
// damaged file with the changes laid over it; nothing is written or printed.
Verdict judge_planned(const std::string& name, const JudgedTable& judged, const std::vector<Change>& changes);

// The bytes behind the last whole record of `walk`, which a rescue may remove.
std::vector<std::uint8_t> read_behind(std::FILE* table, const std::string& name, const RecordWalk& walk,
                                      std::int64_t file_size);

}  // namespace tabkit
