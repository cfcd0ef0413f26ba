#include "undo_run.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "brief_line.h"
#include "companion_writes.h"
#include "file_pair.h"
#include "fitted_lines.h"
#include "json_text.h"
#include "file_problem.h"
#include "folder_walk.h"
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

namespace {

// The whole of a small file, or false with the problem noted.
bool read_whole_noting(const std::string& name, std::vector<std::uint8_t>& bytes, FileProblem& problem)
{
    std::FILE* file = open_file_noting(name, "rb", problem);
    if (file == nullptr) {
        return false;
    }
    std::uint8_t block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
        bytes.insert(bytes.end(), block, block + got);
    }
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    if (!read) {
        note_problem(problem, "Unable to read undo file -> ", name, EIO);
    }
    return read;
}

struct UndoTally {
    std::int64_t taken_back = 0;
    std::int64_t without = 0;  // no undo file: nothing to take back
    std::int64_t left = 0;     // left alone, with the reason on its line
};

// One table of many: its rescue taken back where its undo file is there,
// the outcome in a few words; what would end a run of one table leaves this
// one as it is and goes on to the next.
std::string undo_one(const std::string& table, UndoTally& tally)
{
    const std::string undo = undo_name(table);
    if (!file_exists(undo.c_str())) {
        ++tally.without;
        return "no undo file, nothing to take back";
    }
    ++tally.left;
    if (undo_file_is_empty(undo)) {
        if (remove_file(undo.c_str()) != 0) {
            return "left alone: " + reason_text(errno);
        }
        --tally.left;
        ++tally.taken_back;
        return "an empty undo file removed: the rescue had changed nothing";
    }
    std::vector<std::uint8_t> bytes;
    FileProblem problem;
    UndoRecord record;
    if (!read_whole_noting(undo, bytes, problem)) {
        return "left alone: " + brief_reason(problem);
    }
    if (!decode_undo(bytes, record)) {
        return "left alone: its undo file is damaged";
    }
    for (const CompanionUndo& companion : record.companions) {
        if (!is_rescue_companion(table, companion.name)) {
            return "left alone: its undo file names a file no rescue writes";
        }
    }
    std::FILE* file = open_locked_table(table, "r+b", problem);
    if (file == nullptr) {
        return "left alone: " + brief_reason(problem);
    }
    if (!file_as_rescue_left(file, table, record)) {
        std::fclose(file);
        return "left alone: it has changed since the rescue";
    }
    if (!companion_changed_since(table, record).empty()) {
        std::fclose(file);
        return "left alone: a file beside it has changed since the rescue";
    }
    restore_table(file, table, record);
    std::fclose(file);
    const std::size_t beside = restore_companions(table, record).size();
    if (remove_file(undo.c_str()) != 0) {
        return "taken back, but its undo file stays: " + reason_text(errno);
    }
    --tally.left;
    ++tally.taken_back;
    return beside == 0 ? "taken back, as it was before the rescue"
                       : "taken back with the files beside it, as they were before the rescue";
}

}  // namespace

int undo_many(FilePair& files, const std::vector<std::string>& operands)
{
    UndoTally tally;
    OperandWalk walk = start_operand_walk(operands);
    std::string path;
    int error = 0;
    for (WalkStep step; (step = next_operand_table(walk, path, error)) != WalkStep::done;) {
        std::string line = path;
        if (step == WalkStep::table) {
            line.append(": ").append(undo_one(path, tally));
        } else {
            FileProblem problem;
            note_problem(problem, FOLDER_REFUSAL, path, error);
            line = brief_problem_line(problem);
            ++tally.left;
        }
        const std::string shown = utf8_visible(line).append("\n");
        std::fwrite(shown.data(), 1, shown.size(), stdout);
        if (std::ferror(stdout) != 0) {
            break;
        }
    }
    const std::int64_t tables = tally.taken_back + tally.without + tally.left;
    std::printf("%lld %s: %lld taken back, %lld without an undo file, %lld left alone\n",
                static_cast<long long>(tables), tables == 1 ? "table" : "tables",
                static_cast<long long>(tally.taken_back), static_cast<long long>(tally.without),
                static_cast<long long>(tally.left));
    return finish_run(files, tally.left > 0 ? 2 : 0);
}

}  // namespace tabkit
