// tabrescue's command line: what to do, the table and the sound table.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "command_options.h"
#include "program_run.h"

namespace tabkit {

enum class Mode { ask, yes, dry_run, undo };

struct Command {
    Mode mode = Mode::ask;
    std::string table;
    std::string sound;  // empty: none given
    bool new_memo = false;  // --new-memo: a missing memo file is made anew, empty
    bool rebuild = false;     // --rebuild: lost field descriptors rebuilt from the values
    std::string salvage_to;   // --salvage NEW: the new table the whole records go to; empty: none
    std::string code_page;    // --code-page PAGE: the page byte 29 (and a .cpg) is to name; empty: none
    bool force = false;       // --force: the page is set though the text contradicts it
    // Many tables: each operand a table or a folder of them, each rescued on
    // its own, with `sound` where given (--sound) and where it fits.
    bool many = false;
    std::vector<std::string> operands;
    // The sound table is the second of two names, not --sound: a table too,
    // where it is no sound table of the first (operands holds both).
    bool sound_by_place = false;
};

// -y/--yes, -n/--dry-run, --undo, --new-memo and --sound FILE; --rebuild and --salvage beside them.
std::span<const OptionSpec> rescue_options();

// The mode and the names, each the file it names (table_file_name). Two names
// are a table and its sound table, as they always were, unless --sound is
// given or one of them is a folder (the run takes them for two tables where
// the second is no sound table of the first); more are many tables. Two modes at once,
// no table, two sound tables, or more names than --undo takes are a usage error.
Command read_command_line(const CommandArguments& arguments, const ProgramTexts& texts);

}  // namespace tabkit
