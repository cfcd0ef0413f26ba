/*
 * Judges a table twice by the same steps: as it lies on disk, and as a plan would leave it. Both
 * ways read the head, take the header facts from it, let find_records complete those facts through
 * a TableSource, and judge the result. For the planned table the source combines the unchanged
 * file with the overwritten and appended bytes in memory.
 */
#include "judged_table.h"

#include <algorithm>

#include "descriptor_walk.h"
#include "file_pair.h"
#include "file_problem.h"
#include "finding_report.h"
#include "table_head.h"
#include "table_source.h"

namespace tabkit {

JudgedTable judge_file(const std::string& name)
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
    find_records(source, judged.head, judged.facts);
    // find_records leaves a failed read in the source, so this check has to come before a verdict
    // is made from incomplete facts.
    if (failed(source.problem)) {
        fatal_problem(source.problem);
    }
    judged.verdict = judge_table(judged.facts);
    print_findings(judged.verdict);
    return judged;
}

Verdict judge_planned(const std::string& name, const JudgedTable& judged, const std::vector<Change>& changes)
{
    const std::int64_t size = judged.facts.file_size;
    std::vector<std::uint8_t> overlay = judged.head;
    TableSource source = file_source(files.damaged, name, size_after(size, changes));
    // source.size is the planned size, while file_bytes says how much of it the file on disk still
    // supplies.
    source.file_bytes = size;
    ByteBlock appended;
    for (const Change& change : changes) {
        if (is_overwrite(change)) {
            const auto end = static_cast<std::size_t>(change.offset) + change.new_bytes.size();
            // An overwrite may reach past the head that was read, so the overlay grows to hold it.
            overlay.resize(std::max(overlay.size(), end));
            std::copy(change.new_bytes.begin(), change.new_bytes.end(), overlay.begin() + change.offset);
        } else if (change.new_bytes.empty()) {
            // Removing 7 bytes at offset 1000 of a 1007-byte file leaves file_bytes at 1000.
            source.file_bytes = change.offset;  // a removal: the file ends here
        } else {
            appended = change.new_bytes;
        }
    }
    // Handed over only after the loop, when the overlay has its final size and bytes.
    source.head = overlay;
    source.tail = appended;
    // The head is read again through the source, so the facts come from the planned bytes; a short
    // table gives a shorter head.
    std::vector<std::uint8_t> head(
        static_cast<std::size_t>(std::min<std::int64_t>(source.size, static_cast<std::int64_t>(DESCRIPTOR_HEAD_SIZE))));
    read_source(source, 0, head, "Unable to read header from -> ");
    TableFacts facts = read_header_facts(head, source.size);
    find_records(source, head, facts);
    if (failed(source.problem)) {
        fatal_problem(source.problem);
    }
    return judge_table(facts);
}

std::vector<std::uint8_t> read_behind(std::FILE* table, const std::string& name, const RecordWalk& walk,
                                      std::int64_t file_size)
{
    const std::int64_t end = records_end(walk);
    std::vector<std::uint8_t> behind;
    // Only a partial last record is returned; with another kind of tail the result is empty.
    if (walk.tail == RecordTail::partial && end < file_size) {
        behind.resize(static_cast<std::size_t>(file_size - end));
        FileProblem problem;
        if (!seek_far(table, end, "Unable to seek records in -> ", name, problem) ||
            !read_all(table, behind, "Unable to read records from -> ", name, problem)) {
            fatal_problem(problem);
        }
    }
    return behind;
}

}  // namespace tabkit
