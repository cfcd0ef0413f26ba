#include "undo_run.h"

#include <cerrno>
#include <cstdio>

#include "companion_writes.h"
#include "file_pair.h"
#include "fitted_lines.h"
#include "json_text.h"
#include "file_problem.h"
#include "platform.h"
#include "program_run.h"
#include "report.h"
#include "table_changes.h"
#include "table_head.h"
#include "undo_file.h"
#include "write_access.h"

namespace tabkit {

int undo_rescue(FilePair& files, const std::string& table)
{
    const std::string undo = undo_name(table);
    if (file_exists(undo.c_str()) && undo_file_is_empty(undo)) {
        // Made and cut off before a byte was in it: the rescue had changed nothing yet.
        if (remove_file(undo.c_str()) != 0) {
            fatal_with_detail("Unable to remove undo file -> ", undo, reason_text(errno));
        }
        std::string text = "Removed ";
        text.append(utf8_visible(undo))
            .append(": it held nothing, left by a rescue cut off before it changed a byte; ");
        text.append(utf8_visible(table)).append(" is as it was before the rescue");
        std::fputs(fitted_lines(text, "\t", "\t").c_str(), stdout);
        return finish_run(files, 0);
    }
    const UndoRecord record = read_undo_file(undo);
    // Whatever the undo file says, an undo writes nothing but the files a rescue writes.
    for (const CompanionUndo& companion : record.companions) {
        if (!is_rescue_companion(table, companion.name)) {
            fatal_with_detail("Unable to undo, the undo file names a file no rescue writes -> ",
                              beside_table(table, companion.name), "");
        }
    }
    FileProblem problem;
    files.damaged = open_locked_table(table, "r+b", problem);
    if (files.damaged == nullptr) {
        fatal_problem(problem);
    }
    if (!file_as_rescue_left(files.damaged, table, record)) {
        fatal_with_detail("Unable to undo, the table has changed since the rescue -> ", table, "");
    }
    if (const std::string changed = companion_changed_since(table, record); !changed.empty()) {
        fatal_with_detail("Unable to undo, the file has changed since the rescue -> ", changed, "");
    }
    std::fputs("\tRestoring table ....\n", stdout);
    restore_table(files.damaged, table, record);
    const std::vector<std::string> companions = restore_companions(table, record);
    if (remove_file(undo.c_str()) != 0) {
        fatal_with_detail("Unable to remove undo file -> ", undo, reason_text(errno));
    }
    std::printf("\tRestored %s as it was before the rescue\n", utf8_visible(table).c_str());
    for (const std::string& line : companions) {
        std::fputs(line.c_str(), stdout);
    }
    return finish_run(files, 0);
}

}  // namespace tabkit
