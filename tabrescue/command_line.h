// tabrescue's command line: what to do, the table and the sound table.
#pragma once

#include <string>

namespace tabkit {

enum class Mode { ask, yes, dry_run, undo };

struct Command {
    Mode mode = Mode::ask;
    std::string table;
    std::string sound;  // empty: none given
};

// The mode option first, if any, then the names with their default
// extension; any other form ends the run with the usage report.
Command read_command_line(int argc, char** argv, const char* usage);

}  // namespace tabkit
