#include "many_tables.h"

#include <cstdio>
#include <string>
#include <vector>

#include "brief_line.h"
#include "command_word.h"
#include "file_pair.h"
#include "finding_report.h"
#include "folder_walk.h"
#include "json_text.h"
#include "judged_table.h"
#include "platform.h"
#include "progress_line.h"
#include "rescue_plan.h"
#include "sound_table.h"
#include "table_changes.h"
#include "table_judgement.h"
#include "table_source.h"
#include "undo_file.h"
#include "undo_note.h"
#include "write_access.h"

namespace tabkit {

namespace {

struct RescueRun {
    const Command& command;
    RunTally tally;
    ProgressLine progress;
    FolderListing listing;  // the folder of the tables being rescued
    bool show_tables = false;
    std::int64_t total = 0;
    std::int64_t done = 0;
};

struct Outcome {
    std::string words;  // behind the table's state: "; rescued", "; left alone: WHY"
    TableState state;   // at the end
    int status;
};

Outcome left_alone(const std::string& why, TableState state, int status)
{
    std::string words = "; left alone: ";
    return Outcome{words.append(why), state, status};
}

std::string changes_counted(const RescuePlan& plan)
{
    const std::size_t count = plan.changes.size();
    return std::to_string(count) + (count == 1 ? " change" : " changes");
}

// The sound table where it fits this table; none where its fields differ
// from descriptors that describe the table's records. Where they describe
// none (another table's header lies over it), the difference is no evidence
// against the sound table, as for one table.
SoundTable fitting_sound_table(FilePair& files, const Command& command, const TableJudgement& judged,
                               std::string& mismatch,
                               FileProblem& problem)
{
    if (command.sound.empty()) {
        return SoundTable{};
    }
    TableSource source = file_source(files.damaged, judged.name, judged.facts.file_size);
    SoundTable sound = read_sound_table_noting(files, command.sound, judged.facts, judged.verdict, source, problem);
    if (!failed(problem) && !sound.differing.empty() && !sound.own_fields_foreign) {
        mismatch = sound.differing.front();
        return SoundTable{};
    }
    return sound;
}

// Why an earlier rescue's files beside the table stand in the way; empty
// where none does (an empty undo file, or the part of one a rescue cut off
// left, goes once this rescue is applied).
std::string undo_in_the_way(const TableJudgement& judged, const std::string& undo, bool& empty_undo,
                            bool& partial_undo)
{
    // An empty one holds nothing to take back: a rescue cut off before its first change left it.
    empty_undo = judged.undo_beside && undo_file_is_empty(undo);
    if (judged.undo_beside && !empty_undo) {
        // As for one table: the user decides about the earlier rescue first.
        return "an undo file is there";
    }
    const std::string partial = partial_undo_name(undo);
    partial_undo = file_exists(partial.c_str());
    if (partial_undo && !is_left_partial_undo(partial)) {
        return "a stray .undo.partial";
    }
    return "";
}

// The plan, from the sound table where it fits; one that would not leave the
// table sound is not sure. A failing read is noted in `problem`.
RescuePlan plan_for(FilePair& files, const Command& command, const TableJudgement& judged, std::string& mismatch,
                    FileProblem& problem)
{
    const std::string& name = judged.name;
    const SoundTable sound = fitting_sound_table(files, command, judged, mismatch, problem);
    const JudgedTable table{judged.head, judged.facts, judged.verdict};
    const RecordWalk& walk = sound.given && sound.walked ? sound.records : judged.facts.placement.walk;
    const std::vector<std::uint8_t> behind =
        failed(problem) || !(sound.given || judged.facts.placement.found)
            ? std::vector<std::uint8_t>{}
            : read_behind_noting(files.damaged, name, walk, judged.facts.file_size, problem);
    if (failed(problem)) {
        return RescuePlan{};
    }
    RescuePlan plan = plan_table_rescue(judged.facts, judged.verdict, judged.head, behind, sound);
    if (plan.sure && has_changes(plan)) {
        const Verdict planned = judge_planned_noting(files, name, table, plan.changes, plan.companion_plans, problem);
        if (failed(problem)) {
            return plan;
        }
        if (!only_lasting_damage(planned)) {
            plan.sure = false;
            plan.why_not = "the table this plan would leave is not sound either";
        }
    }
    return plan;
}

// Why a plan that is not sure, or changes nothing, leaves the table alone, in
// a few words: why, and what else may do, is for a run of the table alone to
// tell, and the line stays one line.
std::string why_no_rescue(const RescuePlan& plan, const std::string& mismatch)
{
    return plan.sure ? "nothing to change" : !mismatch.empty() ? "the sound table's fields are not its own"
                                                               : "no sure rescue";
}

// The rescue of a table that is not sound, as far as it goes.
Outcome rescue_judged(FilePair& files, const Command& command, const TableJudgement& judged)
{
    const std::string& name = judged.name;
    const std::string undo = undo_name(name);
    bool empty_undo = false;
    bool partial_undo = false;
    if (const std::string why = undo_in_the_way(judged, undo, empty_undo, partial_undo); !why.empty()) {
        return left_alone(why, judged.state, 2);
    }
    const std::string partial = partial_undo_name(undo);
    FileProblem problem;
    std::string mismatch;
    const RescuePlan plan = plan_for(files, command, judged, mismatch, problem);
    if (failed(problem)) {
        return left_alone(brief_reason(problem), judged.state, 2);
    }
    if (plan.sure && !plan.companion_plans.empty()) {
        // The files beside a table are the user's to see changed, table by table.
        return left_alone("it changes files beside it: rescue it alone", judged.state, 1);
    }
    if (!plan.sure || !has_changes(plan)) {
        return left_alone(why_no_rescue(plan, mismatch), judged.state, 1);
    }
    if (command.mode == Mode::dry_run) {
        return Outcome{"; dry run: " + changes_counted(plan), judged.state, 1};
    }
    if (command.mode != Mode::yes) {
        // No question per table among many: the plans are applied when told.
        return Outcome{"; " + changes_counted(plan) + (plan.changes.size() == 1 ? "; --yes makes it" : "; --yes makes them"),
                       judged.state, 1};
    }
    if (!open_for_rescue_noting(files, name, undo, problem)) {
        return left_alone(brief_reason(problem), judged.state, 2);
    }
    // Held from here on; what another program changed before is caught here, and nothing is applied.
    if (!still_as_planned(files.damaged, name, judged.facts.file_size, plan.changes, problem)) {
        return left_alone(failed(problem) ? brief_reason(problem) : "it changed after it was read; nothing changed",
                          judged.state, 2);
    }
    // What a cut-off rescue left goes once this one is to be applied, and the line says so.
    std::string removed;
    for (const auto& [there, file] : {std::pair{empty_undo, undo}, std::pair{partial_undo, partial}}) {
        if (there && remove_file(file.c_str()) == 0) {
            removed = " anew";
        }
    }
    UndoRecord record;
    if (!undo_record_noting(files.damaged, name, judged.facts.file_size, plan.changes, {}, record, problem) ||
        !write_undo_file_noting(undo, record, problem)) {
        return left_alone(brief_reason(problem), judged.state, 2);
    }
    if (!apply_changes_noting(files.damaged, name, plan.changes, problem)) {
        std::string words = "; failed: ";
        words.append(brief_reason(problem)).append("; undo kept");
        return Outcome{words, judged.state, 2};
    }
    return Outcome{"; rescued, undo file made" + removed, TableState::sound, 0};
}

void put_line(RescueRun& run, const std::string& line, TableState state, int status, bool folder = false)
{
    const bool cleared = run.progress.width > 0 && is_terminal(stdout);
    if (cleared) {
        clear_progress(run.progress);
    }
    // A name's control bytes, a line feed among them, as \xHH: one line per table, and none drives the terminal.
    const std::string shown = utf8_visible(line);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fputc('\n', stdout);
    if (folder) {
        count_folder(run.tally);
    } else {
        count_table(run.tally, state, status);
    }
    ++run.done;
    if (run.show_tables) {
        show_tables_done(run.progress, run.done, run.total, cleared);
    }
}

// A file that shows no sign of a table by itself is one where records lie at
// the sound table's layout: its header may be all that is lost.
void take_as_table_by_sound(FilePair& files, const Command& command, TableJudgement& judged)
{
    if (judged.state != TableState::not_a_table || command.sound.empty() || !judged.facts_read) {
        return;
    }
    judged.verdict = judge_table(judged.facts);
    TableSource source = file_source(files.damaged, judged.name, judged.facts.file_size);
    FileProblem problem;
    if (records_at_sound_layout(files, command.sound, judged.facts, judged.verdict, source, problem)) {
        judged.state = TableState::not_sound;
        judged.not_a_table.clear();
        judged.problem = FileProblem{};
    }
}

void rescue_one(RescueRun& run, const std::string& name)
{
    FilePair files;  // this table's and its sound table's, closed before the next
    TableJudgement judged = judge_table_file(files, name, run.progress, run.listing);
    take_as_table_by_sound(files, run.command, judged);
    Outcome outcome{"", judged.state, state_status(judged.state)};
    // A sound table needs nothing, whatever lies beside it: its line notes
    // an undo file, and a run again over a rescued tree ends with 0.
    if (judged.state == TableState::not_sound) {
        outcome = rescue_judged(files, run.command, judged);
    }
    close_files(files);
    if (outcome.state == TableState::sound && judged.state == TableState::not_sound) {
        // Judged again as it now is, as a rescue of one table is.
        const TableJudgement after = judge_table_file(files, name, run.progress, run.listing);
        close_files(files);
        if (after.state != TableState::sound) {
            outcome.words.append(", yet ").append(brief_state(after).substr(name.size() + 2));
            outcome.state = after.state;
            outcome.status = state_status(after.state);
        }
    }
    if (!run.show_tables) {
        clear_progress(run.progress);
    }
    put_line(run, brief_state(judged) + outcome.words, outcome.state, outcome.status);
}

}  // namespace

int rescue_many(const Command& command)
{
    if (!command.sound.empty()) {
        // A sound table that cannot be read is no table's problem: the run ends before any is touched.
        FileProblem problem;
        std::FILE* sound = open_file_noting(command.sound, "rb", problem);
        if (sound == nullptr) {
            fatal_problem(problem);
        }
        std::fclose(sound);
    }
    RescueRun run{command, {}, start_progress("tabrescue"), {}};
    if (run.progress.on) {
        run.total = count_tables(command.operands);
        run.show_tables = run.total >= PROGRESS_TABLES;
        if (run.show_tables) {
            show_tables_done(run.progress, 0, run.total, true);
        }
    }
    OperandWalk walk = start_operand_walk(command.operands);
    std::string path;
    int error = 0;
    for (WalkStep step; (step = next_operand_table(walk, path, error)) != WalkStep::done;) {
        if (step == WalkStep::table) {
            rescue_one(run, path);
        } else {
            FileProblem problem;
            note_problem(problem, FOLDER_REFUSAL, path, error);
            put_line(run, brief_problem_line(problem), TableState::unreadable, 2, true);
        }
        if (std::ferror(stdout) != 0) {
            break;  // the rest of the lines would be lost too
        }
    }
    clear_progress(run.progress);
    const std::string closing = closing_line(run.tally);
    std::fwrite(closing.data(), 1, closing.size(), stdout);
    std::fputc('\n', stdout);
    return run.tally.worst;
}

}  // namespace tabkit
