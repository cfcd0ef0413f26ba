#include "judged_table.h"

#include "checked_io.h"
#include "file_pair.h"
#include "finding_report.h"
#include "table_head.h"

namespace tabkit {

JudgedTable judge_file(const std::string& name)
{
    JudgedTable judged;
    std::int64_t file_size = 0;
    judged.head = read_table_head(files.damaged, name, file_size);
    judged.facts = read_header_facts(judged.head, file_size);
    find_records(files.damaged, name, judged.facts);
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
        seek_far_or_fail(table, end, "Unable to seek records in -> ", name);
        read_or_fail(table, behind, "Unable to read records from -> ", name);
    }
    return behind;
}

}  // namespace tabkit
