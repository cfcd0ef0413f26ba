// tabcheck: tells what is wrong with a table and which rescue it needs. It
// only reads the table.
#include <cstdio>
#include <string>
#include <vector>

#include "default_extension.h"
#include "file_pair.h"
#include "finding_report.h"
#include "header_report.h"
#include "program_run.h"
#include "table_facts.h"
#include "table_head.h"
#include "table_source.h"
#include "verdict.h"
#include "verdict_report.h"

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
    files.damaged = open_table(name, "rb");

    std::fputs("\tReading header ....\n", stdout);
    std::int64_t file_size = 0;
    const std::vector<std::uint8_t> head = read_table_head(files.damaged, name, file_size);
    TableFacts facts = read_header_facts(head, file_size);
    print_header_part(name, facts, head);
    TableSource source = file_source(files.damaged, name, file_size);
    find_records(source, head, facts);
    print_records_part(facts);

    const Verdict verdict = judge_table(facts);
    print_findings(verdict);
    print_verdict(name, verdict);

    return finish_run(is_sound(verdict) ? 0 : 1);
}
