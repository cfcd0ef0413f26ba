/*
 * Writes a rescue's changes into an open table, recognises a table that such a rescue has touched,
 * and puts the old bytes back. Changes are either overwrites within the table or work on its tail:
 * a removal, which has no new bytes, or an append. The undo record has to be built before
 * apply_changes, since its sums are read from the table. restore_table checks nothing itself, so
 * table_holds_rescue or file_as_rescue_left has to come first.
 */
#include "table_changes.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include "file_problem.h"
#include "file_sums.h"
#include "platform.h"
#include "report.h"

namespace tabkit {

namespace {

// Where the removal or the append begins, or -1 for neither.
std::int64_t tail_offset(const std::vector<Change>& changes)
{
    // The first change that is no overwrite speaks for all: a removal and an append must share one
    // offset, because the callers use this single value for both.
    for (const Change& change : changes) {
        if (!is_overwrite(change)) {
            return change.offset;
        }
    }
    return -1;
}

const Change* find_tail(const std::vector<Change>& changes, bool removal)
{
    for (const Change& change : changes) {
        if (!is_overwrite(change) && change.new_bytes.empty() == removal) {
            return &change;
        }
    }
    return nullptr;
}

// A failed read ends the run, while a file that is too short gives an empty block, which the
// callers take as a mismatch.
ByteBlock read_at(std::FILE* table, std::int64_t offset, std::size_t size, const std::string& name)
{
    ByteBlock bytes(size);
    FileProblem problem;
    std::size_t got = 0;
    if (!seek_far(table, offset, "Unable to seek in -> ", name, problem) ||
        !read_up_to(table, bytes, got, "Unable to read from -> ", name, problem)) {
        fatal_problem(problem);
    }
    if (got != size) {
        bytes.clear();
    }
    return bytes;
}

// Flushed at once, so that a failed write shows at its own change and no buffered bytes are left
// when the file's size is set next.
bool write_at(std::FILE* table, std::int64_t offset, const ByteBlock& bytes)
{
    return seek_file(table, offset) == 0 &&
           std::fwrite(bytes.data(), 1, bytes.size(), table) == bytes.size() && std::fflush(table) == 0;
}


// With the tail at 1000 and 24 bytes, the size must be exactly 1024 before the bytes are even
// read.
bool tail_holds(std::FILE* table, const std::string& name, std::int64_t size, std::int64_t tail,
                const ByteBlock& bytes)
{
    return size == tail + static_cast<std::int64_t>(bytes.size()) && read_at(table, tail, bytes.size(), name) == bytes;
}

}  // namespace

bool undo_record_noting(std::FILE* table, const std::string& name, std::int64_t size, const std::vector<Change>& changes,
                        std::vector<CompanionUndo> companions, UndoRecord& record, FileProblem& problem)
{
    record = UndoRecord{size, size_after(size, changes), changes, std::move(companions)};
    return sums_of_rescue(table, name, size, changes, record.sums, problem);
}

UndoRecord undo_record(std::FILE* table, const std::string& name, std::int64_t size, const std::vector<Change>& changes,
                       std::vector<CompanionUndo> companions)
{
    UndoRecord record;
    FileProblem problem;
    if (!undo_record_noting(table, name, size, changes, std::move(companions), record, problem)) {
        fatal_problem(problem);
    }
    return record;
}

void apply_changes(std::FILE* table, const std::string& name, const std::string& undo,
                   const std::vector<Change>& changes)
{
    FileProblem problem;
    if (!apply_changes_noting(table, name, changes, problem)) {
        report_problem(problem);
        fatal_with_detail("The undo file keeps what the table held -> ", undo, "");
    }
}

bool apply_changes_noting(std::FILE* table, const std::string& name, const std::vector<Change>& changes,
                          FileProblem& problem)
{
    // The order counts: a removal cuts the file at its offset, so an append at the same place has
    // to come after it or would be cut off again.
    for (const Change& change : changes) {
        const bool done = change.new_bytes.empty() ? set_file_size(table, change.offset) == 0
                                                   : write_at(table, change.offset, change.new_bytes);
        if (!done) {
            // errno as the failing call left it.
            return note_problem(problem, "Unable to write the rescue into -> ", name, errno);
        }
    }
    if (flush_to_disk(table) != 0) {
        return note_problem(problem, "Unable to write the rescue into -> ", name, errno);
    }
    return true;
}

// Accepts a rescue stopped at any point, or an undo stopped likewise. Sizes and bytes outside the
// changes are not treated alike: the size is checked, the bytes are not looked at.
bool table_holds_rescue(std::FILE* table, const std::string& name, const UndoRecord& record)
{
    std::int64_t size = 0;
    FileProblem problem;
    if (!size_of_file(table, size, "Unable to find file info on -> ", name, problem)) {
        fatal_problem(problem);
    }
    for (const Change& change : record.changes) {
        if (!is_overwrite(change)) {
            continue;
        }
        const ByteBlock now = read_at(table, change.offset, change.new_bytes.size(), name);
        if (now.size() != change.new_bytes.size()) {
            return false;
        }
        for (std::size_t i = 0; i < now.size(); ++i) {
            // Byte by byte, as a write may have stopped midway: with old "AB" and new "CD", "CB"
            // passes and "XB" does not.
            if (now[i] != change.new_bytes[i] && now[i] != change.old_bytes[i]) {
                return false;
            }
        }
    }
    const std::int64_t tail = tail_offset(record.changes);
    // Overwrites alone leave the size as it was.
    if (tail < 0) {
        return size == record.original_size;
    }
    // With the tail at 1000, 24 bytes removed and 50 appended, the sizes 1024, 1000 and 1050 pass,
    // the first and last only with matching bytes.
    const Change* removal = find_tail(record.changes, true);
    const Change* append = find_tail(record.changes, false);
    // Before the tail was touched, halfway, or done.
    return (removal != nullptr ? tail_holds(table, name, size, tail, removal->old_bytes)
                               : size == record.original_size) ||
           size == tail || (append != nullptr && tail_holds(table, name, size, tail, append->new_bytes));
}

bool file_as_rescue_left(std::FILE* file, const std::string& name, const UndoRecord& record)
{
    // Below format 3 the sums are not consulted, and the changed ranges decide alone.
    if (record.format < 3) {
        return table_holds_rescue(file, name, record);
    }
    FileProblem problem;
    std::int64_t size = 0;
    std::uint64_t sum = 0;
    if (!size_of_file(file, size, "Unable to find file info on -> ", name, problem)) {
        fatal_problem(problem);
    }
    // The rescue went through: the whole file has the recorded size and sum.
    if (size == record.rescued_size &&
        sum_as_changed(file, name, size, {}, ChangeSide::new_bytes, sum, problem) && sum == record.sums.after) {
        return true;
    }
    // Otherwise it may have stopped partway. The sum is taken as if the old bytes were back, so a
    // difference outside the changes shows too.
    const bool restored = table_holds_rescue(file, name, record) &&
                          sum_as_changed(file, name, record.original_size, record.changes, ChangeSide::old_bytes,
                                         sum, problem) &&
                          sum == record.sums.before;
    if (failed(problem)) {
        fatal_problem(problem);
    }
    return restored;
}

// Writes the same bytes whatever state the table is in, so running it again after a stop gives the
// same result.
void restore_table(std::FILE* table, const std::string& name, const UndoRecord& record)
{
    bool done = true;
    for (const Change& change : record.changes) {
        if (is_overwrite(change)) {
            // After a failure the remaining writes are skipped, which keeps errno for the message
            // below.
            done = done && write_at(table, change.offset, change.old_bytes);
        }
    }
    const std::int64_t tail = tail_offset(record.changes);
    if (done && tail >= 0) {
        // Cutting first drops appended bytes or a half-restored tail. From 1050 the table goes to
        // 1000, and 24 old bytes bring it back to 1024.
        done = set_file_size(table, tail) == 0;
        if (const Change* removal = find_tail(record.changes, true); done && removal != nullptr) {
            done = write_at(table, tail, removal->old_bytes);
        }
    }
    if (!done || flush_to_disk(table) != 0) {
        // The undo file stays: a second --undo takes up where this one stopped.
        fatal_with_detail("Unable to write the undo into -> ", name, reason_text(errno));
    }
}

}  // namespace tabkit
