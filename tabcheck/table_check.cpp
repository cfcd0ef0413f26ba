/*
 * Checks one table and prints its full page. The status is 0 for a sound table, 1 for one that is
 * not, and stays 2 where the file could not be opened, read or taken for a table. judge_and_print
 * goes from the head to the facts, lets the walk over the records complete them, then prints the
 * parts and the verdict judged from those facts. A failure comes back through problem, and
 * check_table reports it after flushing what was printed.
 */
#include "table_check.h"

#include <cstdio>
#include <vector>

#include "companion_part.h"
#include "default_extension.h"
#include "file_pair.h"
#include "file_problem.h"
#include "finding_report.h"
#include "fitted_lines.h"
#include "header_report.h"
#include "lost_fields_report.h"
#include "not_a_table.h"
#include "record_show.h"
#include "stretch_report.h"
#include "platform.h"
#include "progress_line.h"
#include "table_facts.h"
#include "table_head.h"
#include "table_source.h"
#include "undo_note.h"
#include "verdict.h"
#include "verdict_report.h"

namespace tabkit {

namespace {

// The check and its page; false where the table could not be opened or read.
bool judge_and_print(FilePair& files, const std::string& name, FileProblem& problem, int& status, int& pages,
                     std::int64_t show)
{
    files.damaged = open_table(name, "rb", problem);
    if (files.damaged == nullptr) {
        return false;
    }
    // pages belongs to the caller and counts each page begun, even one that fails later; from the
    // second on, a blank line parts it from the page before.
    std::fputs(pages++ > 0 ? "\n\tReading header ....\n" : "\tReading header ....\n", stdout);
    std::int64_t file_size = 0;
    const std::vector<std::uint8_t> head = read_table_head(files.damaged, name, file_size, problem);
    if (failed(problem)) {
        return false;
    }
    TableFacts facts = read_header_facts(head, file_size);
    TableSource source = file_source(files.damaged, name, file_size);
    ProgressLine progress = start_progress("tabcheck");
    if (file_size >= PROGRESS_BYTES) {
        // The source keeps a pointer to this local, so progress has to live as long as the source
        // is used.
        source.progress = &progress;  // seconds of walking ahead
    }
    find_records(source, head, facts);
    // Cleared before the failure check, so that neither the page nor an error report runs into the
    // progress line.
    clear_progress(progress);
    if (failed(source.problem)) {
        problem = source.problem;
        return false;
    }
    // Asked after find_records, because it judges by the facts which that walk completes.
    if (const std::string_view no_table = not_a_table(source, head, facts); !no_table.empty()) {
        note_problem(problem, no_table, name);
        return false;
    }
    print_header_part(name, facts, head);
    print_lost_fields_part(facts, head);
    print_records_part(facts);
    if (show > 0) {
        const ShownRecords shown = read_shown_records(source, facts, head, show);
        // Printed before the failure is looked at, so the records fetched ahead of a failing read
        // still reach the page.
        print_shown_records(shown);
        if (failed(source.problem)) {
            problem = source.problem;
            return false;
        }
    }
    print_companions_part(facts);

    const Verdict verdict = judge_table(facts);
    print_findings(verdict);
    print_stretches_part(facts, verdict);
    // Where the verdict has no notes, a line feed goes first to set this note off from what stands
    // above it.
    if (file_exists(undo_name(name).c_str())) {
        // A rescue not taken back: tabrescue would refuse the table until the user chooses.
        std::fputs(verdict.notes.empty() ? "\n" : "", stdout);
        std::fputs(fitted_lines(undo_beside_note(name), "\t           note: ", "\t                 ").c_str(), stdout);
    }
    print_verdict(name, verdict);
    status = is_sound(verdict) ? 0 : 1;
    return true;
}

}  // namespace

int check_table(const std::string& argument, int& pages, std::int64_t show)
{
    const std::string name = table_file_name(argument);
    FileProblem problem;
    int status = 2;
    FilePair files;
    if (!judge_and_print(files, name, problem, status, pages, show)) {
        // What it printed of the page goes out before the report that ends it.
        std::fflush(stdout);
        report_problem(problem);
    }
    close_files(files);
    return status;
}

}  // namespace tabkit
