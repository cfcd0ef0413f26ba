// tabcheck: tells what is wrong with a table and which rescue it needs. It
// only reads the table.
#include <cstdio>
#include <string>
#include <vector>

#include "check_report.h"
#include "platform.h"
#include "table_facts.h"
#include "table_kinds.h"
#include "tool_frame.h"
#include "verdict.h"

namespace {

constexpr tabkit::ProgramTexts TABCHECK_TEXTS{
    "TABCHECK  Kestrow  v%s  %s\n-- Checks dBASE II/III/IV files for header damage\n",
    "100",
    "Dec 22 2026",
    "Usage:  TABCHECK Table",
};

}  // namespace

int main(int argc, char** argv)
{
    using namespace tabkit;
    start_run(TABCHECK_TEXTS, argc, 1);
    const std::string name = apply_default_extension(argv[1]);
    files.damaged = open_or_fail(name, "rb");

    std::int64_t file_size = 0;
    if (get_file_size(files.damaged, &file_size) != 0) {
        fatal("Unable to find file info on -> ", name);
    }
    std::fputs("\tReading header ....\n", stdout);
    std::vector<std::uint8_t> head(DESCRIPTOR_HEAD_SIZE);
    const std::size_t got = std::fread(head.data(), 1, head.size(), files.damaged);
    if (std::ferror(files.damaged)) {
        fatal("Unable to read header from -> ", name);
    }
    if (got < HEADER_PREFIX_SIZE) {
        fatal("Unable to read header length from -> ", name);
    }
    head.resize(got);
    if (looks_like_dbase7(head)) {
        // Another layout: its descriptors read as II or III/IV slots would be nonsense.
        fatal("Unable to check a dBASE 7 table, which these tools do not rescue -> ", name);
    }

    TableFacts facts = read_header_facts(head, file_size);
    print_header_part(name, facts, head);
    find_records(files.damaged, name, facts);
    print_records_part(facts);

    const Verdict verdict = judge_table(facts);
    print_findings(verdict);
    print_verdict(name, verdict);

    close_files();
    return is_sound(verdict) ? 0 : 1;
}
