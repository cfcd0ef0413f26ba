// tabexport: a table's records out to CSV, JSON Lines or SQLite, each value
// as its type and its text in UTF-8, every whole record of a damaged table
// too. It only reads the tables.
#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <set>
#include <string>

#include "default_extension.h"
#include "export_table.h"
#include "folder_walk.h"
#include "platform.h"
#include "program_run.h"
#include "report.h"

namespace {

// Nothing in the code ties this help to what it describes: a change to EXPORT_OPTIONS, to the
// extensions in format_named or to the exit status has to be made here too.
constexpr tabkit::ProgramTexts TABEXPORT_TEXTS{
    "tabexport",
    "tabexport (tabkit) %s\n-- Exports dBASE II/III/IV tables to CSV, JSON Lines and SQLite\n",
    nullptr,
    nullptr,
    "Usage:  tabexport TABLE OUT\n"
    "        tabexport -d FOLDER [--format csv|jsonl|sqlite] TABLE|FOLDER ...\n"
    "        tabexport --help for every option",
    "Usage:  tabexport TABLE OUT\n"
    "        tabexport -d FOLDER [--format csv|jsonl|sqlite] TABLE|FOLDER ...\n"
    "Writes each table's records to CSV, JSON Lines or SQLite, every value as its\n"
    "type and text in UTF-8; of a damaged table, every whole record. It only\n"
    "reads the tables.\n"
    "\n"
    "  TABLE            a dBASE table; a name without an extension gets .DBF, or\n"
    "                   the one NAME.dbf in another case where there is no NAME.DBF\n"
    "  OUT              the file to write: its extension tells the format (.csv,\n"
    "                   .jsonl or .ndjson, .sqlite, .sqlite3 or .db); - for\n"
    "                   standard output (CSV unless --format jsonl)\n"
    "  -d, --dir FOLDER one output in FOLDER for each table, named after it; a\n"
    "                   FOLDER among the tables stands for every .dbf under it\n"
    "  --format F       csv, jsonl or sqlite, whatever the names say\n"
    "  --deleted        deleted records exported too, with a _deleted column\n"
    "  --keep-blanks    text keeps its trailing blanks\n"
    "  --crlf           CSV lines end in CR LF, not LF\n"
    "  --rejects FILE   the bytes of the stretches left out, as tabrescue\n"
    "                   --salvage writes them (one table only)\n"
    "  --problems FILE  a line for each value that does not read as its type\n"
    "                   and is exported as null (one table only)\n"
    "  --force          replace an output that is there\n"
    "  -h, --help       print this help\n"
    "  --version        print the version\n"
    "  --               ends the options: a name after it may begin with -\n"
    "Options may come before or after the names.\n"
    "\n"
    "Exit status: 0 when every record and value was exported, 1 when records were\n"
    "left out or values exported as null, 2 when a table could not be exported or\n"
    "the command line is wrong.",
};

// These numbers are what value_of and given look for in arguments.options, so each must stand
// beside its own name in EXPORT_OPTIONS.
enum ExportOption { format_option = 1, dir_option, deleted_option, keep_blanks_option, crlf_option, rejects_option,
                    problems_option, force_option };

// The last `true` stands on the four options whose value run reads through value_of; the others
// are plain switches asked for with given.
constexpr std::array<tabkit::OptionSpec, 8> EXPORT_OPTIONS{{
    {'\0', "format", format_option, false, true},
    {'d', "dir", dir_option, false, true},
    {'\0', "deleted", deleted_option},
    {'\0', "keep-blanks", keep_blanks_option},
    {'\0', "crlf", crlf_option},
    {'\0', "rejects", rejects_option, false, true},
    {'\0', "problems", problems_option, false, true},
    {'\0', "force", force_option},
}};

// The value of the last time the option was given; empty where it was not.
std::string value_of(const tabkit::CommandArguments& arguments, ExportOption option, bool& given)
{
    // options and values run side by side, one index for both. The loop does not stop at a match,
    // so "--format csv --format jsonl" gives jsonl. `given` tells an empty value from an option
    // that was not there.
    std::string value;
    given = false;
    for (std::size_t i = 0; i < arguments.options.size(); ++i) {
        if (arguments.options[i] == option) {
            value = arguments.values[i];
            given = true;
        }
    }
    return value;
}

bool given(const tabkit::CommandArguments& arguments, ExportOption option)
{
    return std::find(arguments.options.begin(), arguments.options.end(), option) != arguments.options.end();
}

std::string lower(std::string text)
{
    for (char& c : text) {
        // ASCII letters only, whatever the locale: 'A' is 65 and becomes 97. Other bytes, such as
        // those of a UTF-8 name, stay as they are.
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    return text;
}

// Expects the word in small letters, so callers put it through lower first. On false `format`
// keeps what it had.
bool format_named(const std::string& word, tabkit::ExportFormat& format)
{
    if (word == "csv") {
        format = tabkit::ExportFormat::csv;
    } else if (word == "jsonl" || word == "ndjson") {
        format = tabkit::ExportFormat::jsonl;
    } else if (word == "sqlite" || word == "sqlite3" || word == "db") {
        format = tabkit::ExportFormat::sqlite;
    } else {
        return false;
    }
    return true;
}

// The format an output's name tells by its extension.
bool format_of_name(const std::string& name, tabkit::ExportFormat& format)
{
    if (name == "-") {
        format = tabkit::ExportFormat::csv;
        return true;
    }
    const auto dot = name.rfind('.');
    const auto separator = name.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: in "out.d/table" the dot is at 3 and
    // the separator at 5, so the name has no extension. Both kinds of slash count on every
    // platform.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return false;
    }
    return format_named(lower(name.substr(dot + 1)), format);
}

const char* extension_of(tabkit::ExportFormat format)
{
    switch (format) {
    case tabkit::ExportFormat::csv: return ".csv";
    case tabkit::ExportFormat::jsonl: return ".jsonl";
    case tabkit::ExportFormat::sqlite: return ".sqlite";
    }
    // Reached only by a value outside the three formats.
    return ".csv";
}

int export_many(const std::vector<std::string>& operands, const std::string& folder, const tabkit::ExportSettings& settings)
{
    using namespace tabkit;
    // Asked once before the walk, so a missing folder is not reported anew for each table.
    if (!is_folder(folder.c_str())) {
        fatal("Unable to export into a folder that is not there -> ", folder);
    }
    // The statuses are ordered by weight, 0, 1, 2, so the highest seen is the run's own; one bad
    // table does not stop the others.
    int worst = 0;
    std::set<std::string> written;
    OperandWalk walk = start_operand_walk(operands);
    std::string path;
    int error = 0;
    // A problem step is reported and the walk goes on; only `done` ends it.
    for (WalkStep step; (step = next_operand_table(walk, path, error)) != WalkStep::done;) {
        if (step == WalkStep::problem) {
            report_with_detail(FOLDER_REFUSAL, path, reason_text(error));
            worst = 2;
            continue;
        }
        const std::string name = table_file_name(path);
        const std::string out = path_in_folder(folder, table_stem(name) + extension_of(settings.format));
        // Tables from different folders can share a name: a/SALES.DBF and b/sales.dbf would both
        // go to one file where case does not count, so outputs are compared in small letters. The
        // second is refused, with --force too, rather than written over the first.
        if (!written.insert(lower(out)).second) {
            write_report_line("Unable to export two tables into one file -> ", out);
            worst = 2;
            continue;
        }
        worst = std::max(worst, export_table(name, out, settings));
    }
    return worst;
}

int run(int argc, char** argv)
{
    using namespace tabkit;
    const CommandArguments arguments = start_run_with_options(TABEXPORT_TEXTS, argc, argv, EXPORT_OPTIONS);
    const std::vector<std::string>& operands = arguments.operands;
    ExportSettings settings;
    settings.deleted = given(arguments, deleted_option);
    settings.keep_blanks = given(arguments, keep_blanks_option);
    settings.crlf = given(arguments, crlf_option);
    settings.force = given(arguments, force_option);
    // Overwritten by each value_of call. For rejects and problems it is not looked at, since an
    // empty name already means no file; for format and dir it must be read before the next call.
    bool has = false;
    settings.rejects = value_of(arguments, rejects_option, has);
    settings.problems = value_of(arguments, problems_option, has);
    const std::string format_word = value_of(arguments, format_option, has);
    const bool format_given = has;
    // Compared in small letters, so "--format CSV" works, while the message shows the word as
    // typed.
    if (format_given && !format_named(lower(format_word), settings.format)) {
        usage_error(TABEXPORT_TEXTS, "Not a format (csv, jsonl or sqlite) -> ", format_word);
    }
    const std::string folder = value_of(arguments, dir_option, has);
    const bool many = has;
    // With -d one table or folder is enough; without it both TABLE and OUT are needed. operands[1]
    // is read further down with no other test, which relies on usage_error not coming back.
    if (operands.empty() || (!many && operands.size() < 2)) {
        usage_error(TABEXPORT_TEXTS, "", "");
    }
    if (!many && operands.size() > 2) {
        usage_error(TABEXPORT_TEXTS, "Too many names -> ", operands[2]);
    }
    // The same settings go to every table of a -d run, so all of them would be given the same
    // rejects or problems file.
    if (many && (!settings.rejects.empty() || !settings.problems.empty())) {
        usage_error(TABEXPORT_TEXTS, "Rejects and problems files are for one table, not with -> ", "-d");
    }
    const std::string out = many ? std::string() : operands[1];
    // --format goes before the extension. With -d and no --format the default of ExportSettings
    // stays, which is CSV.
    if (!many && !format_given && !format_of_name(out, settings.format)) {
        usage_error(TABEXPORT_TEXTS, "Unable to tell the format from the name (--format tells it) -> ", out);
    }
    // Covers "- --format sqlite"; with -d `out` is empty and cannot match.
    if (settings.format == ExportFormat::sqlite && out == "-") {
        usage_error(TABEXPORT_TEXTS, "An SQLite database is a file, not standard output -> ", out);
    }
    // Asked only once the format is settled, so a build without SQLite still exports the other
    // two.
    if (settings.format == ExportFormat::sqlite && !sqlite_available()) {
        fatal("Unable to export to SQLite: this build has no SQLite; CSV and JSON Lines it writes -> ",
              many ? folder : out);
    }
    if (many) {
        return finish_run(export_many(operands, folder, settings));
    }
    // The table's name is resolved here, as export_table expects a file name found already;
    // export_many does the same for each table of its walk.
    return finish_run(export_table(table_file_name(operands[0]), out, settings));
}

}  // namespace

int main(int argc, char** argv)
{
    // Strings and lists are allocated all through the run, so running out of memory is caught here
    // in one place. Other exceptions are not caught.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        tabkit::fatal_out_of_memory();
    }
}
