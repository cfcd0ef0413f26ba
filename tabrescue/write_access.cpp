/*
 * Trades the run's open stream of the table for one that can also write, then asks whether the
 * undo file's folder takes new files.
 */
#include "write_access.h"

#include <cstdio>

#include "file_pair.h"
#include "file_problem.h"
#include "platform.h"
#include "report.h"
#include "table_head.h"

namespace tabkit {

void open_for_rescue(const std::string& table, const std::string& undo)
{
    FileProblem problem;
    if (!open_for_rescue_noting(table, undo, problem)) {
        fatal_problem(problem);
    }
}

bool open_for_rescue_noting(const std::string& table, const std::string& undo, FileProblem& problem)
{
    // files.damaged must hold an open stream on entry. It is null after a failing open, but stays
    // open for writing when the folder is refused.
    std::fclose(files.damaged);
    files.damaged = open_table(table, "r+b", problem);
    if (files.damaged == nullptr) {
        return false;
    }
    // The undo file itself is made only once the plan is to be applied.
    if (const int error = folder_write_error(undo.c_str()); error != 0) {
        return note_problem(problem, "Unable to create undo file -> ", undo, error);
    }
    return true;
}

}  // namespace tabkit
