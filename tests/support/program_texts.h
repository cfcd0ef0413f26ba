// The programs' fixed texts as the tests expect them: the banners every run
// opens with on standard error, the usage texts, the help texts and the version.
#pragma once

#include <string>

#include "run_program.h"

namespace tabkit::test {

// Adjacent literals join into one string, so this is two lines, each with its own line feed.
// run_program turns CR LF into a plain line feed when the Windows builds run, so the same
// constants can be compared with their output too.
inline const std::string MEND_BANNER =
    "TABMEND  Kestrow  v126  Feb 15 1990\n-- Repairs damaged dBASE II/III/IV file headers\n";
// The older programs carry a number and date of their own, so version_line's text is not the start
// of this banner or of MEND_BANNER. check_widths returns early for these two and does not hold
// their lines to 80 columns.
inline const std::string GLEAN_BANNER =
    "TABGLEAN  Kestrow  v107  Jan 26 1990\n"
    "-- Extracts headers from damaged dBASE II/III/IV file headers\n";
// The first line equals version_line("tabcheck"). The release number is written out here, in
// RESCUE_BANNER and in version_line, so a new release must change all three together. By the help
// text below, runs with -q or --json print no banner.
inline const std::string CHECK_BANNER =
    "tabcheck (tabkit) 1.0.0\n-- Checks dBASE II/III/IV files for header damage\n";
// check_widths measures this program's output, so a reworded line here must stay within 80
// columns.
inline const std::string RESCUE_BANNER =
    "tabrescue (tabkit) 1.0.0\n-- Rescues damaged dBASE II/III/IV file headers, with an undo file\n";

// The ? is a literal argument in place of a count. count_zero_check_page expects it quoted as '?',
// because a shell may expand a bare one to a one-character file name.
inline const std::string MEND_USAGE = "Usage:  TABMEND  Bad File  Good File  # of Records | ?\n";
// The first line ends in a blank before its line feed, and an exact comparison fails without it.
inline const std::string GLEAN_USAGE =
    "Usage:  TABGLEAN Bad File  Output file  Type of dBASE file (2,3,4) [/?] \n"
    "                 ? = TABGLEAN Guesses fields\n";
// The first two lines are repeated word for word at the top of check_help, so a changed form must
// be edited in both places. The eight blanks put each further form under the first, behind "Usage:
// ".
inline const std::string CHECK_USAGE =
    "Usage:  tabcheck TABLE\n"
    "        tabcheck [-q | --json] TABLE|FOLDER ...\n"
    "        tabcheck --help for every option\n";
// The six forms before the --help line also open rescue_help and must stay equal to it.
inline const std::string RESCUE_USAGE =
    "Usage:  tabrescue [--yes | --dry-run] [--new-memo] TABLE [SOUND]\n"
    "        tabrescue [--yes | --dry-run] [--sound SOUND] TABLE|FOLDER ...\n"
    "        tabrescue [--yes | --dry-run] --rebuild TABLE\n"
    "        tabrescue --salvage NEW TABLE [SOUND]\n"
    "        tabrescue [--yes | --dry-run] --code-page PAGE [--force] TABLE\n"
    "        tabrescue --undo TABLE|FOLDER ...\n"
    "        tabrescue --help for every option\n";

// The last line of a help text: where the manual is, on the host the programs run on.
inline std::string manual_line(const std::string& program)
{
    std::string line = "The manual: ";
    // Asked at run time: a build with TABKIT_WINE still expects the man line unless
    // TABKIT_WINE_PREFIX is set in the environment.
    if (runs_windows_programs()) {
        // For "tabcheck" this gives "The manual: tabcheck.txt, beside tabcheck.exe".
        return line.append(program).append(".txt, beside ").append(program).append(".exe\n");
    }
    // For "tabcheck" this gives "The manual: man tabcheck".
    return line.append("man ").append(program).append("\n");
}

// Built by appending: g++ 12 at -O3 warns falsely on "literal" + std::string&&.
inline std::string check_help()
{
    // Descriptions start at column 16, counted from 0, and continuation lines are indented by as
    // many blanks.
    std::string text = "Usage:  tabcheck TABLE\n"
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
           "could not be checked or the command line is wrong.\n";
    // This last line depends on the environment, which is why the help is built on each call and
    // not kept as a constant like the usage texts.
    return text.append(manual_line("tabcheck"));
}

inline std::string rescue_help()
{
    // Descriptions start at column 17 here, one further than in check_help, to leave two blanks
    // after "--salvage NEW". "--code-page PAGE" is longer still, so its text starts at column 20
    // and only its continuation lines return to 17. The sentence about having no terminal
    // describes the case whose output is NO_TERMINAL_END.
    std::string text = "Usage:  tabrescue [--yes | --dry-run] [--new-memo] TABLE [SOUND]\n"
           "        tabrescue [--yes | --dry-run] [--sound SOUND] TABLE|FOLDER ...\n"
           "        tabrescue [--yes | --dry-run] --rebuild TABLE\n"
           "        tabrescue --salvage NEW TABLE [SOUND]\n"
           "        tabrescue [--yes | --dry-run] --code-page PAGE [--force] TABLE\n"
           "        tabrescue --undo TABLE|FOLDER ...\n"
           "Rescues a damaged table in one step: shows each byte it would change and why,\n"
           "applies the plan only when told, and keeps every byte it overwrites or\n"
           "removes in the undo file TABLE.undo first.\n"
           "\n"
           "  TABLE          the damaged dBASE table; a name without an extension gets\n"
           "                 .DBF, or the one NAME.dbf in another case where there is no\n"
           "                 NAME.DBF\n"
           "  SOUND          a sound table of the same structure, whose header it copies\n"
           "  FOLDER         every file under it whose extension is .dbf in any case, in\n"
           "                 its folders too (links not followed), in the order of the\n"
           "                 paths\n"
           "  --sound FILE   the sound table for many tables, taken for each table whose\n"
           "                 fields it matches\n"
           "  -y, --yes      apply the plan without asking\n"
           "  -n, --dry-run  show the plan and change nothing\n"
           "  --new-memo     where the memo file is missing, make an empty one, so that\n"
           "                 the table opens (what the lost file held does not come back)\n"
           "  --undo         give the table back as it was before the rescue\n"
           "  --rebuild      rebuild a lost field list from the records' values,\n"
           "                 as guesses named LOST_1, LOST_2, ...; no record byte changes\n"
           "  --salvage NEW  write the header and every whole, sound record to the new\n"
           "                 table NEW, and what is left out to NEW.rejects; the table\n"
           "                 itself is not changed\n"
           "  --code-page PAGE  set byte 29 to the mark of PAGE (866, cp1251, 1252,\n"
           "                 utf-8, ...), and write the .cpg beside a table where PAGE\n"
           "                 has no mark or a .cpg is there; refused where the text\n"
           "                 contradicts PAGE\n"
           "  --force        with --code-page: set it all the same\n"
           "  -h, --help     print this help\n"
           "  --version      print the version\n"
           "  --             ends the options: a table after it may begin with -\n"
           "Options may come before or after the tables. Without --yes or --dry-run it\n"
           "asks before it changes a byte, where standard input and standard error are a\n"
           "terminal; with no terminal to ask on, it changes nothing.\n"
           "Two names are a table and its sound table where the second is one that fits\n"
           "the first, else two tables; more, or a folder, are many tables, each rescued\n"
           "on its own with its own undo file and a line for each; over many it never\n"
           "asks, and only --yes changes them.\n"
           "\n"
           "Exit status: 0 when the table is sound at the end, or back as it was after\n"
           "--undo; 1 when it is not sound; 2 on a fatal problem or a wrong command line.\n";
    return text.append(manual_line("tabrescue"));
}

// --version: the package's name and version, the same release for all four.
inline std::string version_line(const std::string& program)
{
    // The name is used as given, so callers pass the bare lowercase program name, without a folder
    // or .exe.
    std::string line = program;
    // For "tabrescue" the result is "tabrescue (tabkit) 1.0.0" and a line feed, the same as the
    // first line of RESCUE_BANNER.
    return line.append(" (tabkit) 1.0.0\n");
}

}  // namespace tabkit::test
