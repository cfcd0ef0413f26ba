// The damaged table as tabrescue reads it: its first bytes, the facts and the
// verdict tabcheck would give, and the bytes behind its last whole record;
// and the verdict on the table a plan would leave, before it is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_changes.h"
#include "file_pair.h"
#include "file_problem.h"
#include "record_walk.h"
#include "table_source.h"
#include "table_facts.h"
#include "verdict.h"

namespace tabkit {

struct JudgedTable {
    std::vector<std::uint8_t> head;
    TableFacts facts;
    Verdict verdict;
};

// Judges the table open as the damaged file of `files` from its start on, and
// prints the findings as tabcheck does; a failing read ends the run, and so
// does a file that is no table, unless records lie at the layout of the
// sound table `sound` (where given).
JudgedTable judge_file(FilePair& files, const std::string& name, const std::string& sound = "");

// The table as `changes` would leave it: the damaged file of `files` with the
// changes laid over it, its first bytes and its facts; nothing is written.
// `companions`: the plan's changes to the files beside the table, laid over
// the memo file's header block or standing for the memo file it makes.
struct PlannedTable {
    std::vector<std::uint8_t> overlay;  // the first bytes, changed
    ByteBlock appended;
    ByteBlock memo_head;
    TableSource source;                 // reads the planned bytes; its spans point into the three above
    std::vector<std::uint8_t> head;
    TableFacts facts;
};

PlannedTable read_planned(FilePair& files, const std::string& name, const JudgedTable& judged,
                          const std::vector<Change>& changes,
                          const std::vector<FilePlan>& companions = {});
// The same with a failing read noted, for a run that goes on to other tables.
PlannedTable read_planned_noting(FilePair& files, const std::string& name, const JudgedTable& judged,
                                 const std::vector<Change>& changes,
                                 const std::vector<FilePlan>& companions, FileProblem& problem);

// The verdict on the table as `changes` would leave it; nothing is written or printed.
Verdict judge_planned(FilePair& files, const std::string& name, const JudgedTable& judged,
                      const std::vector<Change>& changes,
                      const std::vector<FilePlan>& companions = {});
// The same with a failing read noted, for a run that goes on to other tables.
Verdict judge_planned_noting(FilePair& files, const std::string& name, const JudgedTable& judged,
                             const std::vector<Change>& changes,
                             const std::vector<FilePlan>& companions, FileProblem& problem);

// The bytes behind the last whole record of `walk`, which a rescue may remove.
std::vector<std::uint8_t> read_behind(std::FILE* table, const std::string& name, const RecordWalk& walk,
                                      std::int64_t file_size);
std::vector<std::uint8_t> read_behind_noting(std::FILE* table, const std::string& name, const RecordWalk& walk,
                                             std::int64_t file_size, FileProblem& problem);

}  // namespace tabkit
