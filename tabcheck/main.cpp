// tabcheck: tells what is wrong with a table and which rescue it needs. It
// only reads the table.
#include <cstdio>
#include <string>
#include <vector>

#include "check_report.h"
#include "header_check.h"
#include "platform.h"
#include "record_walk.h"
#include "tool_frame.h"

namespace {

constexpr tabkit::ProgramTexts TABCHECK_TEXTS{
    "TABCHECK",
    "TABCHECK  Kestrow  v%s  %s\n-- Checks dBASE II/III/IV files for header damage\n",
    "100",
    "Dec 22 2026",
    "Usage:  TABCHECK Table",
};

}  // namespace

int main(int argc, char** argv)
{
    using namespace tabkit;
    start_run(TABCHECK_TEXTS, argc, argv, 1);
    const std::string name = apply_default_extension(argv[1]);
    files.damaged = open_or_fail(name, "rb");

    std::int64_t file_size = 0;
    if (get_file_size(files.damaged, &file_size) != 0) {
        fatal("Unable to find file info on -> ", name);
    }
    std::fputs("\tReading header ....\n", stdout);
    std::vector<std::uint8_t> head(CHECK_HEAD_SIZE);
    const std::size_t got = std::fread(head.data(), 1, head.size(), files.damaged);
    if (std::ferror(files.damaged)) {
        fatal("Unable to read header from -> ", name);
    }
    if (got < HEADER_PREFIX_SIZE) {
        fatal("Unable to read header length from -> ", name);
    }
    head.resize(got);

    TableFacts facts{};
    facts.header = check_header(head, file_size);
    print_header_part(name, facts.header, file_size, head);
    facts.tail = check_tail(facts.header, file_size);
    facts.first_left_over = EOF;
    if (facts.tail.computable) {
        facts.flags = walk_record_flags(files.damaged, facts.header.header_size, facts.header.record_size,
                                        facts.tail.records, name);
        facts.first_left_over = std::fgetc(files.damaged);  // the byte behind the last whole record
        if (std::ferror(files.damaged)) {
            fatal("Unable to read records from -> ", name);
        }
    }
    const int findings = print_findings_and_verdict(name, facts);

    return finish_run(findings == 0 ? 0 : 1);
}
