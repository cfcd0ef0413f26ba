/*
 * Carries a plan from consent to a checked result. Refusal and a dry run leave with status 1
 * before anything is written. Otherwise the table and its companions are compared with the plan,
 * the undo file is written, then the table, then the companions, so the old bytes are on record
 * before the first of them is overwritten.
 */
#include "plan_run.h"

#include <cstdio>

#include "companion_writes.h"
#include "file_pair.h"
#include "judged_table.h"
#include "platform.h"
#include "program_run.h"
#include "rescue_report.h"
#include "table_changes.h"
#include "undo_file.h"
#include "write_access.h"

namespace tabkit {

int apply_when_told(FilePair& files, const Command& command, const std::string& undo, std::int64_t file_size,
                    const std::vector<Change>& changes, const std::vector<FilePlan>& companions)
{
    // Only a person at a terminal answers; the question goes where the problems go.
    const bool asked = command.mode == Mode::ask && is_terminal(stdin) && is_terminal(stderr);
    if (command.mode != Mode::yes && !(asked && user_says_yes())) {
        print_nothing_changed(command.mode == Mode::dry_run, asked);
        return finish_run(files, 1);
    }
    check_still_as_planned(files.damaged, command.table, file_size, changes);
    check_companions_as_planned(companions);
    remove_cut_off_undo(undo);
    std::fputs("\tWriting undo file ....\n", stdout);
    // The record is built from the table while it still holds its old bytes, so this must stay
    // ahead of apply_changes.
    write_undo_file(undo, undo_record(files.damaged, command.table, file_size, changes, companion_undo(companions)));
    std::fputs("\tWriting rescue ....\n", stdout);
    apply_changes(files.damaged, command.table, undo, changes);
    apply_companion_plans(companions, undo);

    std::fputs("\tChecking again ....\n", stdout);
    // Judged from the file as it now stands, not from the plan: the status is 0 only where the
    // table reads as sound.
    const JudgedTable after = judge_file(files, command.table);
    print_rescued(is_sound(after.verdict), undo, command.table);
    return finish_run(files, is_sound(after.verdict) ? 0 : 1);
}

}  // namespace tabkit
