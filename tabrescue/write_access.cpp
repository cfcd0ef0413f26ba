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
    std::fclose(files.damaged);
    FileProblem problem;
    files.damaged = open_table(table, "r+b", problem);
    if (files.damaged == nullptr) {
        fatal_problem(problem);
    }
    // The undo file itself is made only once the plan is to be applied.
    if (const int error = folder_write_error(undo.c_str()); error != 0) {
        fatal_with_detail("Unable to create undo file -> ", undo, reason_text(error));
    }
}

}  // namespace tabkit
