/*
 * Opens tables for writing and compares a file with what a plan was made from. A rescue first
 * calls open_for_rescue, which replaces the stream in its FilePair and tries the folder, and later
 * still_as_planned, right before the changes are applied. The variants that note a failure do the
 * work; the others call them and end the run.
 */
#include "write_access.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_pair.h"
#include "file_problem.h"
#include "platform.h"
#include "report.h"
#include "table_head.h"

namespace tabkit {

namespace {

// setvbuf has to come before any other use of the stream. Null passes through, so callers can wrap
// the opening call and test the result once.
std::FILE* unbuffered(std::FILE* stream)
{
    if (stream != nullptr) {
        std::setvbuf(stream, nullptr, _IONBF, 0);
    }
    return stream;
}

// A table that may be read but not written says so: "for writing".
std::FILE* noted_open_failure(const std::string& table, bool writing, bool in_use, int error, FileProblem& problem)
{
    if (in_use) {
        note_problem(problem, TABLE_IN_USE, table);
    } else {
        note_problem(problem, writing ? "Unable to open for writing -> " : "Unable to open -> ", table, error);
    }
    return nullptr;
}

}  // namespace

std::FILE* open_locked_table(const std::string& table, const char* mode, FileProblem& problem)
{
    bool in_use = false;
    // Cleared so that a failure that sets no errno is not given an older reason.
    errno = 0;
    std::FILE* stream = open_file_keeping_writers_out(table.c_str(), mode, in_use);
    if (stream == nullptr) {
        // "rb" only reads; "r+b", "rb+", "wb" and "ab" all write.
        const bool writing = mode[0] != 'r' || std::strchr(mode, '+') != nullptr;
        return noted_open_failure(table, writing, in_use, errno, problem);
    }
    return unbuffered(stream);
}

void open_for_rescue(FilePair& files, const std::string& table, const std::string& undo)
{
    FileProblem problem;
    if (!open_for_rescue_noting(files, table, undo, problem)) {
        fatal_problem(problem);
    }
}

bool open_for_rescue_noting(FilePair& files, const std::string& table, const std::string& undo, FileProblem& problem)
{
    bool in_use = false;
    errno = 0;
    files.damaged = unbuffered(reopen_for_writing(files.damaged, table.c_str(), in_use));
    if (files.damaged == nullptr) {
        noted_open_failure(table, true, in_use, errno, problem);
        return false;
    }
    // The undo file itself is made only once the plan is to be applied.
    if (const int error = folder_write_error(undo.c_str()); error != 0) {
        return note_problem(problem, "Unable to create undo file -> ", undo, error);
    }
    return true;
}

// False has two meanings: with a problem noted the file could not be read, without one it differs
// from the plan. check_still_as_planned tells them apart by failed(problem).
bool still_as_planned(std::FILE* file, const std::string& name, std::int64_t size, const std::vector<Change>& changes,
                      FileProblem& problem)
{
    std::int64_t now = 0;
    if (!size_of_file(file, now, "Unable to find file info on -> ", name, problem)) {
        return false;
    }
    if (now != size) {
        return false;
    }
    for (const Change& change : changes) {
        // An append overwrites nothing: the size tells all of it.
        ByteBlock held(change.old_bytes.size());
        std::size_t got = 0;
        if (!held.empty() && (!seek_far(file, change.offset, "Unable to seek in -> ", name, problem) ||
                              !read_up_to(file, held, got, "Unable to read from -> ", name, problem))) {
            return false;
        }
        // A short read is a difference too: the bytes planned for are no longer there.
        if (got != held.size() || held != change.old_bytes) {
            return false;
        }
    }
    return true;
}

void check_still_as_planned(std::FILE* file, const std::string& name, std::int64_t size,
                            const std::vector<Change>& changes)
{
    FileProblem problem;
    if (!still_as_planned(file, name, size, changes, problem)) {
        if (failed(problem)) {
            fatal_problem(problem);
        }
        fatal_with_detail(CHANGED_SINCE_READ, name, NOTHING_APPLIED);
    }
}

}  // namespace tabkit
