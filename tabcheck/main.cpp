// tabcheck: tells what is wrong with each table named and which rescue it
// needs. It only reads the tables.
#include <algorithm>
#include <cstdio>
#include <string>

#include "program_run.h"
#include "table_check.h"

namespace {

constexpr tabkit::ProgramTexts TABCHECK_TEXTS{
    "tabcheck",
    "TABCHECK  Kestrow  v%s  %s\n-- Checks dBASE II/III/IV files for header damage\n",
    "100",
    "Dec 22 2026",
    "Usage:  TABCHECK Table\n"
    "        TABCHECK Table Table ...\n"
    "        TABCHECK --help for every option",
    "Usage:  TABCHECK Table\n"
    "        TABCHECK Table Table ...\n"
    "Tells what is wrong with each table and which rescue fits, as the command\n"
    "lines to run; it only reads the tables.\n"
    "\n"
    "  Table         a dBASE table; a name without an extension gets .DBF, or the\n"
    "                one NAME.dbf in another case where there is no NAME.DBF\n"
    "  -h, --help    print this help\n"
    "  --version     print the version\n"
    "  --            ends the options: a table after it may begin with -\n"
    "Options may come before or after the tables.\n"
    "\n"
    "Exit status: 0 when every table is sound, 1 when one is not, 2 when one\n"
    "could not be checked or the command line is wrong.",
};

}  // namespace

int main(int argc, char** argv)
{
    using namespace tabkit;
    const CommandArguments arguments = start_run_with_options(TABCHECK_TEXTS, argc, argv, {});
    if (arguments.operands.empty()) {
        usage_error(TABCHECK_TEXTS, "", "");
    }
    // Each table in turn; the run ends with the worst status.
    int worst = 0;
    int pages = 0;
    for (const std::string& table : arguments.operands) {
        worst = std::max(worst, check_table(table, pages));
        // Each page out before the next table's warnings, where both streams share a pipe.
        std::fflush(stdout);
    }
    return finish_run(worst);
}
