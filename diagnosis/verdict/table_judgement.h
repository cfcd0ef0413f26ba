// A table judged without a word printed: what the brief line, the JSON report
// and tabrescue's run over many tables start from. A table that cannot be
// read, or is none, is a state of its own here, not the end of a run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_pair.h"
#include "file_problem.h"
#include "folder_listing.h"
#include "progress_line.h"
#include "table_facts.h"
#include "verdict.h"

namespace tabkit {

enum class TableState {
    sound,
    not_sound,
    unreadable,   // `problem` says why
    not_a_table,  // `not_a_table` says why, `problem` is the report a run of one table gives
    dbase7,       // another layout, which these tools do not rescue
};

struct TableJudgement {
    std::string name;
    TableState state = TableState::unreadable;
    FileProblem problem;
    std::string not_a_table;
    std::vector<std::uint8_t> head;
    bool facts_read = false;  // the facts and where the records lie were read: not for a table unreadable
    TableFacts facts;
    Verdict verdict;
    bool undo_beside = false;  // an undo file of an earlier rescue lies beside it
};

// Opens the table as the damaged file of `files`, read only, and judges it;
// the file is left open for the caller, who closes it (close_files). The walk of
// a table of PROGRESS_BYTES or more is shown on `progress`; the files beside
// it are looked up in `listing`, kept across the tables of the run.
TableJudgement judge_table_file(FilePair& files, const std::string& name, ProgressLine& progress,
                                FolderListing& listing);

// 0 for sound, 1 for not sound, 2 for the rest, as the exit status counts them.
int state_status(TableState state);

}  // namespace tabkit
