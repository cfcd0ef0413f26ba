/*
 * Checks a series of tables and prints one line for each, then a closing line or summary, and
 * returns the worst exit status. The operand walk yields either a table, which check_one judges
 * and formats, or a folder that failed, which goes to folder_problem. Both end in put_line, which
 * writes the line and feeds the tally. One CheckRun carries the form, tally, progress line and
 * folder listing from table to table, so the summary and the status have to be taken after the
 * walk.
 */
#include "many_checks.h"

#include <cstdio>

#include "brief_check.h"
#include "brief_line.h"
#include "file_pair.h"
#include "folder_walk.h"
#include "json_text.h"
#include "json_report.h"
#include "platform.h"
#include "progress_line.h"
#include "record_show.h"
#include "table_judgement.h"

namespace tabkit {

namespace {

struct CheckRun {
    CheckForm form;
    std::int64_t show;
    RunTally tally;
    ProgressLine progress;
    FolderListing listing;  // the folder of the tables being checked
    bool show_tables = false;  // the progress line counts the tables
    std::int64_t total = 0;
    std::int64_t done = 0;
};

void put_line(CheckRun& run, const std::string& line, TableState state, bool folder = false)
{
    // The progress line shares the terminal with these lines where both streams go there.
    const bool cleared = run.progress.width > 0 && is_terminal(stdout);
    if (cleared) {
        clear_progress(run.progress);
    }
    // A name's control bytes, a line feed among them, as \xHH: one line per table, and none drives the terminal.
    const std::string shown = utf8_visible(line);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fputc('\n', stdout);
    // A folder that failed is counted apart from the tables, so the state argument goes unused for
    // it.
    if (folder) {
        count_folder(run.tally);
    } else {
        count_table(run.tally, state, state_status(state));
    }
    ++run.done;
    if (run.show_tables) {
        show_tables_done(run.progress, run.done, run.total, cleared);
    }
}

void check_one(CheckRun& run, const std::string& name)
{
    FilePair files;
    const TableJudgement judged = judge_table_file(files, name, run.progress, run.listing);
    ShownRecords shown;
    const bool show = run.show > 0 && judged.facts_read;
    if (show) {
        // The records must be read before close_files, since the source reads through
        // files.damaged. If a read fails, the records read so far stay in shown, and none_because
        // tells that the table could not be read.
        TableSource source = file_source(files.damaged, judged.name, judged.facts.file_size);
        shown = read_shown_records(source, judged.facts, judged.head, run.show);
        if (failed(source.problem)) {
            shown.none_because = "unreadable";
        }
    }
    close_files(files);
    if (!run.show_tables) {
        clear_progress(run.progress);  // a large table's walk, done
    }
    put_line(run,
             run.form == CheckForm::json ? json_table_line(judged, run.listing, show ? &shown : nullptr)
                                         : brief_check_line(judged),
             judged.state);
}

void folder_problem(CheckRun& run, const std::string& folder, int error)
{
    FileProblem problem;
    note_problem(problem, FOLDER_REFUSAL, folder, error);
    put_line(run, run.form == CheckForm::json ? json_folder_line(problem) : brief_problem_line(problem),
             TableState::unreadable, true);
}

}  // namespace

int check_many(const std::vector<std::string>& operands, CheckForm form, std::int64_t show)
{
    CheckRun run{form, show, {}, start_progress("tabcheck"), {}};
    // Counting goes over the operands ahead of the real walk, so it is done only where the
    // progress line is on; otherwise total stays 0 and show_tables false.
    if (run.progress.on) {
        run.total = count_tables(operands);
        run.show_tables = run.total >= PROGRESS_TABLES;
        if (run.show_tables) {
            show_tables_done(run.progress, 0, run.total, true);
        }
    }
    OperandWalk walk = start_operand_walk(operands);
    std::string path;
    int error = 0;
    for (WalkStep step; (step = next_operand_table(walk, path, error)) != WalkStep::done;) {
        if (step == WalkStep::table) {
            check_one(run, path);
        } else {
            folder_problem(run, path, error);
        }
        // The tally keeps the tables already judged, so the status returned after this break
        // covers those.
        if (std::ferror(stdout) != 0) {
            break;  // the rest of the lines would be lost too
        }
    }
    clear_progress(run.progress);
    const std::string closing = form == CheckForm::json ? json_summary_line(run.tally) : closing_line(run.tally);
    std::fwrite(closing.data(), 1, closing.size(), stdout);
    std::fputc('\n', stdout);
    return run.tally.worst;
}

}  // namespace tabkit
