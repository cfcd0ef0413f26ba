/*
 * Judges a damaged table, and judges ahead the table that a set of changes would leave, with
 * nothing written. Both paths take the same steps: header facts from the first bytes, find_records
 * through a TableSource, then judge_table. For the planned table the source lays the changed head,
 * the appended bytes and the memo header over the damaged file, so the same reading code serves
 * both. The functions ending in _noting hand a failing read to the caller, where their namesakes
 * end the run.
 */
#include "judged_table.h"

#include <algorithm>

#include "descriptor_walk.h"
#include "file_pair.h"
#include "file_problem.h"
#include "finding_report.h"
#include "not_a_table.h"
#include "sound_table.h"
#include "table_head.h"
#include "table_source.h"

namespace tabkit {

namespace {

// A failing read ends the run here, so false means that the layout was tried and no records were
// found at it.
bool sound_layout_reads_records(FilePair& files, const std::string& sound_name, const JudgedTable& judged,
                                TableSource& source)
{
    FileProblem problem;
    const bool read = records_at_sound_layout(files, sound_name, judged.facts, judged.verdict, source, problem);
    if (failed(problem)) {
        fatal_problem(problem);
    }
    return read;
}

}  // namespace

JudgedTable judge_file(FilePair& files, const std::string& name, const std::string& sound)
{
    JudgedTable judged;
    std::int64_t file_size = 0;
    FileProblem problem;
    judged.head = read_table_head(files.damaged, name, file_size, problem);
    if (failed(problem)) {
        fatal_problem(problem);
    }
    judged.facts = read_header_facts(judged.head, file_size);
    TableSource source = file_source(files.damaged, name, file_size);
    // find_records completes the facts that judge_table reads, so it comes first; its read failure
    // rests in the source until tested.
    find_records(source, judged.head, judged.facts);
    if (failed(source.problem)) {
        fatal_problem(source.problem);
    }
    judged.verdict = judge_table(judged.facts);
    // The sound layout is tried where the file fails as a table and a sound name is given. That
    // try takes the verdict, hence the judging before it; the findings are printed after it, so a
    // file refused here ends the run without them.
    if (const std::string_view no_table = not_a_table(source, judged.head, judged.facts);
        !no_table.empty() && (sound.empty() || !sound_layout_reads_records(files, sound, judged, source))) {
        note_problem(problem, no_table, name);
        fatal_problem(problem);
    }
    print_findings(judged.verdict);
    return judged;
}

PlannedTable read_planned_noting(FilePair& files, const std::string& name, const JudgedTable& judged,
                                 const std::vector<Change>& changes,
                                  const std::vector<FilePlan>& companions, FileProblem& problem)
{
    const std::int64_t size = judged.facts.file_size;
    PlannedTable planned;
    std::vector<std::uint8_t>& overlay = planned.overlay;
    overlay = judged.head;
    TableSource& source = planned.source;
    source = file_source(files.damaged, name, size_after(size, changes));
    // size is the planned length, file_bytes how far the damaged file itself is read: a removal at
    // 990 in a 1000-byte file lowers it to 990.
    source.file_bytes = size;
    ByteBlock& appended = planned.appended;
    for (const Change& change : changes) {
        if (is_overwrite(change) && change.new_bytes.size() == 1 &&
            change.offset >= static_cast<std::int64_t>(judged.head.size())) {
            // A byte among the records: the head stays the table's first bytes.
            source.patch_offset = change.offset;
            source.patch_byte = change.new_bytes.front();
        } else if (is_overwrite(change)) {
            const auto end = static_cast<std::size_t>(change.offset) + change.new_bytes.size();
            // A short file's head can end inside the change: a 20-byte head and 32 new bytes at 0
            // make an overlay of 32.
            overlay.resize(std::max(overlay.size(), end));
            std::copy(change.new_bytes.begin(), change.new_bytes.end(), overlay.begin() + change.offset);
        } else if (change.new_bytes.empty()) {
            source.file_bytes = change.offset;  // a removal: the file ends here
        } else {
            appended = change.new_bytes;
        }
    }
    // Set after the loop, since a resize can move the overlay's bytes. The spans point into
    // planned itself: a copy of the result would still read the first one's buffers.
    source.head = overlay;
    source.tail = appended;
    ByteBlock& memo_head = planned.memo_head;
    memo_head = judged.facts.companions.memo.header;
    for (const FilePlan& plan : companions) {
        if (plan.made) {
            // A memo file to be made has no old bytes to lay over: its first change holds its
            // whole header.
            memo_head = plan.changes.front().new_bytes;
            source.made_memo = plan.name;
            continue;
        }
        for (const Change& change : plan.changes) {
            // Nothing grows here, so the memo header must already reach the end of the change;
            // plan_memo_header tests its size for that.
            std::copy(change.new_bytes.begin(), change.new_bytes.end(), memo_head.begin() + change.offset);
        }
    }
    source.memo_head = memo_head;
    std::vector<std::uint8_t>& head = planned.head;
    head.resize(
        static_cast<std::size_t>(std::min<std::int64_t>(source.size, static_cast<std::int64_t>(DESCRIPTOR_HEAD_SIZE))));
    read_source(source, 0, head, "Unable to read header from -> ");
    planned.facts = read_header_facts(head, source.size);
    find_records(source, head, planned.facts);
    // One test covers the head's read and those of find_records; after a failure the facts
    // returned are not to be used.
    if (failed(source.problem)) {
        problem = source.problem;
    }
    return planned;
}

PlannedTable read_planned(FilePair& files, const std::string& name, const JudgedTable& judged,
                          const std::vector<Change>& changes,
                          const std::vector<FilePlan>& companions)
{
    FileProblem problem;
    PlannedTable planned = read_planned_noting(files, name, judged, changes, companions, problem);
    if (failed(problem)) {
        fatal_problem(problem);
    }
    return planned;
}

Verdict judge_planned_noting(FilePair& files, const std::string& name, const JudgedTable& judged,
                             const std::vector<Change>& changes,
                             const std::vector<FilePlan>& companions, FileProblem& problem)
{
    const PlannedTable planned = read_planned_noting(files, name, judged, changes, companions, problem);
    // A failed read gives an empty verdict, so the caller must look at problem before using it.
    return failed(problem) ? Verdict{} : judge_table(planned.facts);
}

Verdict judge_planned(FilePair& files, const std::string& name, const JudgedTable& judged,
                      const std::vector<Change>& changes,
                      const std::vector<FilePlan>& companions)
{
    FileProblem problem;
    Verdict verdict = judge_planned_noting(files, name, judged, changes, companions, problem);
    if (failed(problem)) {
        fatal_problem(problem);
    }
    return verdict;
}

std::vector<std::uint8_t> read_behind(std::FILE* table, const std::string& name, const RecordWalk& walk,
                                      std::int64_t file_size)
{
    FileProblem problem;
    std::vector<std::uint8_t> behind = read_behind_noting(table, name, walk, file_size, problem);
    if (failed(problem)) {
        fatal_problem(problem);
    }
    return behind;
}

std::vector<std::uint8_t> read_behind_noting(std::FILE* table, const std::string& name, const RecordWalk& walk,
                                             std::int64_t file_size, FileProblem& problem)
{
    const std::int64_t end = records_end(walk);
    std::vector<std::uint8_t> behind;
    // Other tails give an empty result. With records ending at 990 in a 1000-byte file, the last
    // 10 bytes are read.
    if (walk.tail == RecordTail::partial && end < file_size) {
        behind.resize(static_cast<std::size_t>(file_size - end));
        if (!seek_far(table, end, "Unable to seek records in -> ", name, problem) ||
            !read_all(table, behind, "Unable to read records from -> ", name, problem)) {
            // Half-read bytes must not pass for the tail.
            behind.clear();
        }
    }
    return behind;
}

}  // namespace tabkit
