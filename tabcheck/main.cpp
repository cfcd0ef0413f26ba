// tabcheck: tells what is wrong with each table named and which rescue it
// needs. It only reads the tables.
#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <string>

#include "many_checks.h"
#include "platform.h"
#include "program_run.h"
#include "report.h"
#include "table_check.h"

namespace {

constexpr tabkit::ProgramTexts TABCHECK_TEXTS{
    "tabcheck",
    "tabcheck (tabkit) %s\n-- Checks dBASE II/III/IV files for header damage\n",
    nullptr,
    nullptr,
    "Usage:  tabcheck TABLE\n"
    "        tabcheck [-q | --json] TABLE|FOLDER ...\n"
    "        tabcheck --help for every option",
    "Usage:  tabcheck TABLE\n"
    "        tabcheck [-q | --json] TABLE|FOLDER ...\n"
    "Tells what is wrong with each table and which rescue fits, as the command\n"
    "lines to run; it only reads the tables.\n"
    "\n"
    "  TABLE         a dBASE table; a name without an extension gets .DBF, or the\n"
    "                one NAME.dbf in another case where there is no NAME.DBF\n"
    "  FOLDER        every file under it whose extension is .dbf in any case, in\n"
    "                its folders too (links not followed), in the order of the paths\n"
    "  -q, --brief   a line for each table, and no banner\n"
    "  --json        a JSON object for each table, as the manual describes them,\n"
    "                and no banner\n"
    "  --show[=N]    also show the first and the last N records (3 without N),\n"
    "                one \"NAME: value\" line per field, or with --json in the object\n"
    "  -h, --help    print this help\n"
    "  --version     print the version\n"
    "  --            ends the options: a table after it may begin with -\n"
    "Options may come before or after the tables. One table and no option give\n"
    "its full report; more tables, or a folder, a line for each and a last line\n"
    "that counts them.\n"
    "\n"
    "Exit status: 0 when every table is sound, 1 when one is not, 2 when one\n"
    "could not be checked or the command line is wrong.",
};

enum CheckOption { brief = 1, json = 2, show_option = 3 };

constexpr std::array<tabkit::OptionSpec, 3> CHECK_OPTIONS{{
    {'q', "brief", brief, true},
    {'\0', "json", json, true},
    {'\0', "show", show_option, false, false, true},
}};

bool given(const tabkit::CommandArguments& arguments, CheckOption option)
{
    return std::find(arguments.options.begin(), arguments.options.end(), option) != arguments.options.end();
}

// The records --show asks for from each end; -1 without it. A count that is
// no number is a usage error.
std::int64_t shown_records(const tabkit::CommandArguments& arguments)
{
    std::int64_t show = -1;
    for (std::size_t i = 0; i < arguments.options.size(); ++i) {
        if (arguments.options[i] != show_option) {
            continue;
        }
        const std::string& value = arguments.values[i];
        // "--show=" names no count: as wrong as a count that is no number.
        const bool given_count = arguments.spelled[i].find('=') != std::string::npos;
        if (value.empty() && !given_count) {
            show = 3;
        } else if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) {
            tabkit::usage_error(TABCHECK_TEXTS, "Not a count of records -> ", arguments.spelled[i]);
        } else {
            show = std::stoll(value);
        }
    }
    return show;
}

// How the user wrote --show, for the message that refuses it.
std::string shown_spelling(const tabkit::CommandArguments& arguments)
{
    const auto at = std::find(arguments.options.begin(), arguments.options.end(), show_option);
    return arguments.spelled[static_cast<std::size_t>(at - arguments.options.begin())];
}

int run(int argc, char** argv)
{
    using namespace tabkit;
    const CommandArguments arguments = start_run_with_options(TABCHECK_TEXTS, argc, argv, CHECK_OPTIONS);
    const std::vector<std::string>& operands = arguments.operands;
    if (operands.empty()) {
        usage_error(TABCHECK_TEXTS, "", "");
    }
    const std::int64_t show = shown_records(arguments);
    // One table and no option: its page. Else a line, or a JSON object, per table.
    if (given(arguments, json)) {
        return finish_run(check_many(operands, CheckForm::json, show));
    }
    if (given(arguments, brief) || operands.size() > 1 || is_folder(operands.front().c_str())) {
        if (show >= 0) {
            // One line per table has no room for records: an option that would do nothing.
            usage_error(TABCHECK_TEXTS, "Records are shown on one table's page or with --json, not with -> ",
                        shown_spelling(arguments));
        }
        return finish_run(check_many(operands, CheckForm::brief, -1));
    }
    int pages = 0;
    return finish_run(check_table(operands.front(), pages, show));
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        tabkit::fatal_out_of_memory();
    }
}
