/*
 * Turns one file name into a judgement: open, read the head, place the records, rule out files
 * that are no table, then judge the facts. A step that fails leaves its text in the problem, and
 * that text alone is later sorted into a state. The listing and the progress line belong to the
 * caller and pass from table to table.
 */
#include "table_judgement.h"

#include "file_pair.h"
#include "not_a_table.h"
#include "platform.h"
#include "table_head.h"
#include "table_source.h"

namespace tabkit {

namespace {

// The facts and the verdict; false, with the problem noted, where a read fails.
bool judge(FilePair& files, TableJudgement& judged, ProgressLine& progress, FolderListing& listing)
{
    files.damaged = open_table(judged.name, "rb", judged.problem);
    if (files.damaged == nullptr) {
        return false;
    }
    std::int64_t file_size = 0;
    judged.head = read_table_head(files.damaged, judged.name, file_size, judged.problem);
    if (failed(judged.problem)) {
        return false;
    }
    judged.facts = read_header_facts(judged.head, file_size);
    TableSource source = file_source(files.damaged, judged.name, file_size);
    source.head = judged.head;  // the file's first bytes, read once
    source.listing = &listing;
    // The progress line is shared by the run, so its byte count goes back to 0 before each walk
    // that shows it.
    if (file_size >= PROGRESS_BYTES && progress.on) {
        progress.bytes_walked = 0;
        source.progress = &progress;
    }
    find_records(source, judged.head, judged.facts);
    if (failed(source.problem)) {
        judged.problem = source.problem;
        return false;
    }
    // Set before the test below, so a file refused there as no table still carries its facts.
    judged.facts_read = true;
    if (const std::string_view no_table = not_a_table(source, judged.head, judged.facts); !no_table.empty()) {
        note_problem(judged.problem, no_table, judged.name);
        return false;
    }
    judged.verdict = judge_table(judged.facts);
    return true;
}

// "it is empty" of "Unable to check: not a dBASE table (it is empty) -> ",
// a picture's or an archive's too; empty where the report is none of those.
std::string no_table_reason(std::string_view message)
{
    if (!message.starts_with(NO_TABLE_REPORT)) {
        return "";
    }
    // Cuts from behind the report's fixed opening up to the last closing bracket, so brackets
    // inside the reason stay in it.
    const std::size_t open = NO_TABLE_REPORT.size();
    return std::string(message.substr(open, message.rfind(')') - open));
}

}  // namespace

TableJudgement judge_table_file(FilePair& files, const std::string& name, ProgressLine& progress,
                                FolderListing& listing)
{
    TableJudgement judged;
    judged.name = name;
    judged.undo_beside = file_exists(undo_name(name).c_str());
    if (!judge(files, judged, progress, listing)) {
        judged.not_a_table = no_table_reason(judged.problem.message);
        // The dBASE 7 refusal is matched by its whole text, and first; what fits neither report is
        // a failed read.
        judged.state = judged.problem.message == DBASE7_REFUSAL ? TableState::dbase7
                       : !judged.not_a_table.empty()            ? TableState::not_a_table
                                                                : TableState::unreadable;
        return judged;
    }
    judged.state = is_sound(judged.verdict) ? TableState::sound : TableState::not_sound;
    return judged;
}

int state_status(TableState state)
{
    switch (state) {
    case TableState::sound: return 0;
    case TableState::not_sound: return 1;
    case TableState::unreadable:
    case TableState::not_a_table:
    case TableState::dbase7: break;
    }
    return 2;
}

}  // namespace tabkit
