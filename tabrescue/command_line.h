// tabrescue's command line: what to do, the table and the sound table.
#pragma once

#include <span>
#include <string>

#include "command_options.h"
#include "program_run.h"

namespace tabkit {

enum class Mode { ask, yes, dry_run, undo };

struct Command {
    Mode mode = Mode::ask;
    std::string table;
    std::string sound;  // empty: none given
};

// -y/--yes, -n/--dry-run and --undo.
std::span<const OptionSpec> rescue_options();

// The mode and the names, each the file it names (table_file_name). Two modes
// at once, no table, or more names than the mode takes are a usage error.
Command read_command_line(const CommandArguments& arguments, const ProgramTexts& texts);

}  // namespace tabkit
