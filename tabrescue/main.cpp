// tabrescue: makes tabcheck's findings, turns the rescue they call for into a
// plan of byte changes, and applies it only when told, keeping every byte it
// overwrites or removes in an undo file first.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "code_page_plan.h"
#include "command_line.h"
#include "companion_writes.h"
#include "file_pair.h"
#include "file_problem.h"
#include "first_record.h"
#include "fitted_lines.h"
#include "judged_table.h"
#include "many_tables.h"
#include "plan_run.h"
#include "platform.h"
#include "program_run.h"
#include "rebuild_run.h"
#include "report.h"
#include "rescue_plan.h"
#include "rescue_report.h"
#include "salvage_run.h"
#include "sound_table.h"
#include "table_changes.h"
#include "table_head.h"
#include "table_source.h"
#include "two_names.h"
#include "undo_file.h"
#include "undo_run.h"
#include "write_access.h"

namespace {

constexpr tabkit::ProgramTexts TABRESCUE_TEXTS{
    "tabrescue",
    "tabrescue (tabkit) %s\n-- Rescues damaged dBASE II/III/IV file headers, with an undo file\n",
    nullptr,
    nullptr,
    "Usage:  tabrescue [--yes | --dry-run] [--new-memo] TABLE [SOUND]\n"
    "        tabrescue [--yes | --dry-run] [--sound SOUND] TABLE|FOLDER ...\n"
    "        tabrescue [--yes | --dry-run] --rebuild TABLE\n"
    "        tabrescue --salvage NEW TABLE [SOUND]\n"
    "        tabrescue [--yes | --dry-run] --code-page PAGE [--force] TABLE\n"
    "        tabrescue --undo TABLE|FOLDER ...\n"
    "        tabrescue --help for every option",
    "Usage:  tabrescue [--yes | --dry-run] [--new-memo] TABLE [SOUND]\n"
    "        tabrescue [--yes | --dry-run] [--sound SOUND] TABLE|FOLDER ...\n"
    "        tabrescue [--yes | --dry-run] --rebuild TABLE\n"
    "        tabrescue --salvage NEW TABLE [SOUND]\n"
    "        tabrescue [--yes | --dry-run] --code-page PAGE [--force] TABLE\n"
    "        tabrescue --undo TABLE|FOLDER ...\n"
    "Rescues a damaged table in one step: shows each byte it would change and why,\n"
    "applies the plan only when told, and keeps every byte it overwrites or\n"
    "removes in the undo file TABLE.undo first.\n"
    "\n"
    "  TABLE          the damaged dBASE table; a name without an extension gets\n"
    "                 .DBF, or the one NAME.dbf in another case where there is no\n"
    "                 NAME.DBF\n"
    "  SOUND          a sound table of the same structure, whose header it copies\n"
    "  FOLDER         every file under it whose extension is .dbf in any case, in\n"
    "                 its folders too (links not followed), in the order of the\n"
    "                 paths\n"
    "  --sound FILE   the sound table for many tables, taken for each table whose\n"
    "                 fields it matches\n"
    "  -y, --yes      apply the plan without asking\n"
    "  -n, --dry-run  show the plan and change nothing\n"
    "  --new-memo     where the memo file is missing, make an empty one, so that\n"
    "                 the table opens (what the lost file held does not come back)\n"
    "  --undo         give the table back as it was before the rescue\n"
    "  --rebuild      rebuild a lost field list from the records' values,\n"
    "                 as guesses named LOST_1, LOST_2, ...; no record byte changes\n"
    "  --salvage NEW  write the header and every whole, sound record to the new\n"
    "                 table NEW, and what is left out to NEW.rejects; the table\n"
    "                 itself is not changed\n"
    "  --code-page PAGE  set byte 29 to the mark of PAGE (866, cp1251, 1252,\n"
    "                 utf-8, ...), and write the .cpg beside a table where PAGE\n"
    "                 has no mark or a .cpg is there; refused where the text\n"
    "                 contradicts PAGE\n"
    "  --force        with --code-page: set it all the same\n"
    "  -h, --help     print this help\n"
    "  --version      print the version\n"
    "  --             ends the options: a table after it may begin with -\n"
    "Options may come before or after the tables. Without --yes or --dry-run it\n"
    "asks before it changes a byte, where standard input and standard error are a\n"
    "terminal; with no terminal to ask on, it changes nothing.\n"
    "Two names are a table and its sound table where the second is one that fits\n"
    "the first, else two tables; more, or a folder, are many tables, each rescued\n"
    "on its own with its own undo file and a line for each; over many it never\n"
    "asks, and only --yes changes them.\n"
    "\n"
    "Exit status: 0 when the table is sound at the end, or back as it was after\n"
    "--undo; 1 when it is not sound; 2 on a fatal problem or a wrong command line.",
};

// The command line; two names that are no table and its sound table are two tables.
tabkit::Command read_command(tabkit::FilePair& files, int argc, char** argv)
{
    using namespace tabkit;
    const CommandArguments arguments = start_run_with_options(TABRESCUE_TEXTS, argc, argv, rescue_options());
    Command command = read_command_line(arguments, TABRESCUE_TEXTS);
    if (command.sound_by_place) {
        if (const std::string why = no_sound_table_for(files, command.table, command.sound); !why.empty()) {
            if (command.new_memo) {
                // A memo file made anew is a choice about one table and its sound table.
                fatal_with_detail("Unable to take the second name for the sound table -> ", command.sound, why);
            }
            std::fputs(fitted_lines(why, "Two tables, each rescued on its own: ", "  ").c_str(), stderr);
            command.many = true;
            command.sound.clear();
        }
    }
    return command;
}

// The table opened and held, once nothing beside it stands in the way.
void open_table(tabkit::FilePair& files, const tabkit::Command& command, const std::string& undo)
{
    using namespace tabkit;
    if (!command.salvage_to.empty()) {
        refuse_existing_salvage(command);
    }
    if (file_exists(undo.c_str()) && !undo_file_is_empty(undo) && command.salvage_to.empty()) {
        // An earlier rescue's undo file: the user decides about it first.
        fatal_with_detail("Unable to rescue while an undo file is there -> ", undo, undo_ways_out(command.table));
    }
    FileProblem problem;
    // Held from the first read to the last write, so that no other program writes to it between.
    files.damaged = open_locked_table(command.table, "rb", problem);
    if (files.damaged == nullptr) {
        fatal_problem(problem);
    }
    if (command.salvage_to.empty()) {
        refuse_foreign_partial_undo(undo);
    }
}

// The plan from the table's own evidence or the sound table's; one that
// would not leave the table sound is none.
tabkit::RescuePlan plan_rescue(tabkit::FilePair& files, const tabkit::Command& command,
                               const tabkit::JudgedTable& judged, tabkit::SoundTable& sound,
                               tabkit::PlannedTable& planned)
{
    using namespace tabkit;
    const TableFacts& facts = judged.facts;
    if (!command.sound.empty() && !is_sound(judged.verdict)) {
        TableSource source = file_source(files.damaged, command.table, facts.file_size);
        sound = read_sound_table(files, command.sound, facts, judged.verdict, source);
    }
    const RecordWalk& walk = sound.given && sound.walked ? sound.records : facts.placement.walk;
    const std::vector<std::uint8_t> behind = sound.given || facts.placement.found
                                                 ? read_behind(files.damaged, command.table, walk, facts.file_size)
                                                 : std::vector<std::uint8_t>{};
    RescuePlan plan = plan_table_rescue(facts, judged.verdict, judged.head, behind, sound, command.new_memo);
    if (plan.sure && has_changes(plan)) {
        planned = read_planned(files, command.table, judged, plan.changes, plan.companion_plans);
    }
    if (plan.sure && has_changes(plan) && !only_lasting_damage(judge_table(planned.facts))) {
        // Judged on the bytes it would leave: a plan that does not end sound is not offered;
        // what only a backup brings back (memos, records lost) stays, and is said.
        plan.sure = false;
        plan.why_not = "the table this plan would leave is not sound either";
        plan.changes.clear();
        plan.companion_plans.clear();
    }
    return plan;
}

int run(tabkit::FilePair& files, int argc, char** argv)
{
    using namespace tabkit;
    const Command command = read_command(files, argc, argv);
    if (command.mode == Mode::undo) {
        return command.many ? undo_many(files, command.operands) : undo_rescue(files, command.table);
    }
    if (command.many) {
        return finish_run(files, rescue_many(command));
    }
    const std::string undo = undo_name(command.table);
    open_table(files, command, undo);
    std::fputs("\tReading table ....\n", stdout);
    const JudgedTable judged = judge_file(files, command.table, command.sound);
    if (command.rebuild) {
        return rebuild_table(files, command, undo, judged);
    }
    if (!command.code_page.empty()) {
        return set_code_page(files, command, undo, judged);
    }
    if (!command.salvage_to.empty()) {
        return salvage_table(files, command, judged);
    }

    SoundTable sound;
    PlannedTable planned;
    const RescuePlan plan = plan_rescue(files, command, judged, sound, planned);
    if (is_sound(judged.verdict)) {
        print_verdict_line(true);
        std::fputs("\tNothing to rescue.\n", stdout);
        return finish_run(files, 0);
    }
    print_verdict_line(false);
    if (!plan.sure || !has_changes(plan)) {
        print_no_rescue(plan, command.table, judged.verdict.rescue, sound.given);
        return finish_run(files, 1);
    }
    // The layout changes only with the table's own bytes; a plan for the files beside it leaves it be.
    const std::string first_record = plan.changes.empty() ? std::string() : first_record_part(planned);
    if (command.mode != Mode::dry_run) {
        // No plan is offered that the run could not apply.
        open_for_rescue(files, command.table, undo);
        check_companion_access(plan.companion_plans);
    }
    print_plan(plan);
    std::fputs(first_record.c_str(), stdout);
    // The plan holds for the bytes it was made from: any other program's change meanwhile, and nothing is applied.
    return apply_when_told(files, command, undo, judged.facts.file_size, plan.changes, plan.companion_plans);
}

}  // namespace

int main(int argc, char** argv)
{
    tabkit::FilePair files;
    try {
        return run(files, argc, argv);
    } catch (const std::bad_alloc&) {
        tabkit::fatal_out_of_memory(files);
    }
}
