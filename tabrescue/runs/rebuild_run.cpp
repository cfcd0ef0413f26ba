/*
 * Runs a rebuild of field descriptors from verdict to exit status. A sound table ends the run at
 * once; otherwise plan_rebuild proposes changes, and these are judged on the bytes they would
 * leave before the user sees them. Only a plan that passes is printed and handed to
 * apply_when_told, which asks, writes and checks again.
 */
#include "rebuild_run.h"

#include <cstdio>

#include "command_word.h"
#include "finding_report.h"
#include "first_record.h"
#include "fitted_lines.h"
#include "json_text.h"
#include "plan_run.h"
#include "program_run.h"
#include "rebuild_plan.h"
#include "rescue_plan.h"
#include "rescue_report.h"
#include "write_access.h"

namespace tabkit {

namespace {

// Sound but for the records the lost bytes overwrote: flagged neither blank
// nor "*", all of them before the first whole record.
bool sound_but_lost_records(const Verdict& verdict, const TableFacts& planned, std::int64_t first_whole)
{
    const RecordWalk& walk = planned.placement.walk;
    // Nothing is excused when no record was lost, the walk broke off or no flag is odd. The last
    // odd flag must lie before the first whole record: with first_whole 3, a last_odd of 2 passes
    // and one of 3 does not.
    if (first_whole == 0 || walk.stopped || walk.odd == 0 || walk.last_odd >= first_whole) {
        return false;
    }
    // One finding of another kind is enough to refuse, since lost records explain odd flags and
    // nothing else.
    for (const DamageFinding& finding : verdict.damages) {
        if (finding.kind != Damage::odd_flags) {
            return false;
        }
    }
    return true;
}

}  // namespace

int rebuild_table(FilePair& files, const Command& command, const std::string& undo, const JudgedTable& judged)
{
    if (is_sound(judged.verdict)) {
        print_verdict_line(true);
        std::fputs("\tNothing to rescue.\n", stdout);
        return finish_run(files, 0);
    }
    print_verdict_line(false);
    RebuildPlan plan = plan_rebuild(files, command.table, judged);
    PlannedTable planned;
    if (plan.sure) {
        // Judged on the bytes it would leave: a plan that does not end sound is not offered.
        planned = read_planned(files, command.table, judged, plan.changes);
        const Verdict after = judge_table(planned.facts);
        if (!is_sound(after) && !sound_but_lost_records(after, planned.facts, judged.facts.lost_start.first_whole)) {
            plan.sure = false;
            plan.why_not = "the table this rebuild would leave is not sound either";
        }
    }
    // Reached both when plan_rebuild was unsure and when the check above withdrew its plan;
    // why_not holds the reason in either case.
    if (!plan.sure) {
        std::fputs(fitted_lines("No rebuild it is sure of: " + utf8_visible(plan.why_not) + ".", "\t", "\t").c_str(),
                   stdout);
        std::printf("\tWhat else could help: tabcheck %s\n", shell_word(command.table).c_str());
        return finish_run(files, 1);
    }
    const std::string first_record = first_record_part(planned);
    if (command.mode != Mode::dry_run) {
        // No plan is offered that the run could not apply.
        open_for_rescue(files, command.table, undo);
    }
    // A plan holding changes alone lets print_plan serve here too: its notes, companion files and
    // stale indexes stay empty and print nothing.
    RescuePlan shown;
    shown.changes = plan.changes;
    print_plan(shown);
    print_rebuilt_fields(plan);
    // first_whole counts from 0, so it is also the number of records before it: 3 means records 0
    // to 2 were lost.
    if (const std::int64_t lost = judged.facts.lost_start.first_whole; lost > 0) {
        std::fputs(fitted_lines("The first " + counted(lost, "record", "records") +
                                    " lay in the lost bytes and stay as they are; a salvage leaves them out:",
                                "\t", "\t")
                       .c_str(),
                   stdout);
        std::printf("\t\ttabrescue --salvage NEW %s\n", shell_word(command.table).c_str());
    }
    std::fputs(first_record.c_str(), stdout);
    // The size is the one from before the rebuild, which the check against the plan and the undo
    // record both need.
    return apply_when_told(files, command, undo, judged.facts.file_size, plan.changes);
}

}  // namespace tabkit
