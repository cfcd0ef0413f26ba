// The one line per table that tabcheck and tabrescue print when they take many
// tables (or tabcheck -q), and the closing line that counts them.
#pragma once

#include <cstdint>
#include <string>

#include "table_judgement.h"

namespace tabkit {

// "PATH: sound", "PATH: sound, with notes: ...", "PATH: not sound: FIRST
// FINDING", "PATH: unreadable: REASON", "PATH: not a dBASE table",
// "PATH: dBASE 7, not rescued here": no line feed, and nothing yet of a rescue.
std::string brief_state(const TableJudgement& judged);

// The problem of a table that cannot be read, or of a step that failed on it,
// in a few words: the report without its arrow, and the system's reason.
std::string problem_words(const FileProblem& problem);

// The problem in the fewest words, for a line that stays one line: the
// system's reason ("Permission denied"), else problem_words().
std::string brief_reason(const FileProblem& problem);

// "FOLDER: unreadable: Unable to list folder: Permission denied", for a folder
// a walk could not list.
std::string brief_problem_line(const FileProblem& problem);

struct RunTally {
    std::int64_t sound = 0;
    std::int64_t not_sound = 0;
    std::int64_t other = 0;  // unreadable or no table
    std::int64_t folders = 0;  // folders a walk could not list: no table of them is counted
    int worst = 0;           // the exit status: the worst of them
};

// Counts one table by its state, and its exit status (0, 1 or 2) towards the worst.
void count_table(RunTally& tally, TableState state, int status);

// A folder a walk could not list, status 2 towards the worst.
void count_folder(RunTally& tally);

// "N tables: S sound, D not sound, U unreadable or not tables", and
// "; F folders not listed" where there are such.
std::string closing_line(const RunTally& tally);

}  // namespace tabkit
