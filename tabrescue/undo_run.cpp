/*
 * Takes a rescue back: the undo file is read, the table is checked against it, and only then are
 * the old bytes written.
 */
#include "undo_run.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "file_pair.h"
#include "program_run.h"
#include "report.h"
#include "table_changes.h"
#include "table_head.h"
#include "undo_file.h"

namespace tabkit {

int undo_rescue(const std::string& table)
{
    const std::string undo = undo_name(table);
    const UndoRecord record = read_undo_file(undo);
    files.damaged = open_table(table, "r+b");
    if (!table_holds_rescue(files.damaged, table, record)) {
        fatal("Unable to undo, the table has changed since the rescue -> ", table);
    }
    std::fputs("\tRestoring table ....\n", stdout);
    restore_table(files.damaged, table, record);
    std::error_code error;
    // Last of all, since a restore cut off midway needs the undo file to start over; false also
    // where it is already gone.
    if (!std::filesystem::remove(undo, error)) {
        fatal("Unable to remove undo file -> ", undo);
    }
    std::printf("\tRestored %s as it was before the rescue\n", table.c_str());
    return finish_run(0);
}

}  // namespace tabkit
