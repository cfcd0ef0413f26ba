#include "judged_table.h"

#include "file_pair.h"
#include "file_problem.h"
#include "finding_report.h"
#include "table_head.h"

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
    find_records(files.damaged, name, judged.facts, problem);
    if (failed(problem)) {
        fatal_problem(problem);
    }
    judged.verdict = judge_table(judged.facts);
    print_findings(judged.verdict);
    return judged;
}

std::vector<std::uint8_t> read_behind(std::FILE* table, const std::string& name, const RecordWalk& walk,
                                      std::int64_t file_size)
{
    const std::int64_t end = records_end(walk);
    std::vector<std::uint8_t> behind;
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
