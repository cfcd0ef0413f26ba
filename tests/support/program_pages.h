// What tabcheck and tabrescue print for the people table (glean_fixture.h),
// sound and with its record count zeroed: the pages the command-line tests
// expect of each table named.
#pragma once

#include <string>

#include "fitted_lines.h"

namespace tabkit::test {

// The warning both programs give for the count of 0.
inline const std::string COUNT_ZERO_WARNING = "WARNING - Stated record count 0 differs from the records present, 2\n";

// tabcheck's page up to its verdict.
inline std::string people_check_part(const std::string& name, unsigned count)
{
    std::string page = "\tReading header ....\n\n\t     Table name: ";
    page.append(name).append("\n");
    page.append("\t         layout: dBASE III/IV\n"
                "\t   version byte: 0x03\n"
                "\t      code page: 0x00: none, readers guess\n"
                "\t   last updated: 2024-03-14\n"
                "\t   record count: ");
    page.append(std::to_string(count)).append("\n");
    page.append("\t    header size: 129\n"
                "\t    record size: 22\n"
                "\t      file size: 174\n"
                "\n"
                "\tFields ....\n"
                "\t       1  NAME       C  10  0\n"
                "\t       2  AGE        N   3  0\n"
                "\t       3  BORN       D   8  0\n"
                "\t     field list: 3 fields, ending at the header terminator\n"
                "\t  by the fields: header size 129, record size 22\n"
                "\n"
                "\tWalking records ....\n"
                "\t     records at: header size 129, record size 22, as stated\n"
                "\t        records: 2\n"
                "\t    behind them: an end-of-file marker\n"
                "\t deletion flags: 2 in use, 0 deleted, 0 neither blank nor *\n");
    return page;
}

inline std::string sound_check_page(const std::string& name)
{
    return people_check_part(name, 2).append("\n\t        verdict: sound\n");
}

// `word`: the name as the commands write it for the shell.
inline std::string count_zero_check_page(const std::string& name, const std::string& word)
{
    std::string page = people_check_part(name, 0);
    page.append("\n\t        verdict: not sound\n"
                "\tThe header is sound but for its record count. Rescue it with:\n"
                "\t\ttabrescue ");
    page.append(word).append("\n\tor by hand:\n\t\ttabmend ").append(word).append(" ").append(word);
    page.append(" '?'\n\tThen check again: tabcheck ").append(word).append("\n");
    return page;
}

// The first record of the people table, as a plan shows it at the new layout.
inline const std::string PEOPLE_FIRST_RECORD =
    "\n"
    "\tThe first record, read at the new layout ....\n"
    "\t    NAME       : Alice\n"
    "\t    AGE        : 30\n"
    "\t    BORN       : 1990-01-01\n";

// tabrescue's plan for the count of 0, as far as the question.
inline const std::string COUNT_ZERO_PLAN =
    "\tReading table ....\n"
    "\n"
    "\t        verdict: not sound\n"
    "\n"
    "\tRescue plan ....\n"
    "\t  at 4: 00 00 00 00 -> 02 00 00 00\n"
    "\t\trecord count 0 -> 2: 2 whole records behind the header\n"
    "\n"
    "\tThe first record, read at the new layout ....\n"
    "\t    NAME       : Alice\n"
    "\t    AGE        : 30\n"
    "\t    BORN       : 1990-01-01\n";

// The end of a run that applied it, to a table of that shell word.
inline std::string count_zero_rescued(const std::string& name, const std::string& word)
{
    std::string end = "\tWriting undo file ....\n\tWriting rescue ....\n\tChecking again ....\n"
                      "\n\t        verdict: sound\n";
    // The line fitted as every prose line is (fitted_lines has tests of its own).
    std::string undo_line = "The undo file ";
    undo_line.append(name).append(".undo keeps what was there: tabrescue --undo ").append(word);
    return end.append(fitted_lines(undo_line, "\t", "\t"));
}

inline const std::string DRY_RUN_END = "\tDry run: nothing changed.\n";
inline const std::string NO_TERMINAL_END = "\tNothing changed: no terminal to ask on; --yes applies the plan.\n";
inline const std::string ANSWERED_NO_END = "\tNothing changed.\n";
inline const std::string APPLY_QUESTION = "\tApply these changes? (y/N) ";

}  // namespace tabkit::test
