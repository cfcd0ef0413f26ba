#include "command_line.h"

#include <cstring>

#include "default_extension.h"
#include "report.h"

namespace tabkit {

Command read_command_line(int argc, char** argv, const char* usage)
{
    Command command;
    int at = 1;
    if (std::strcmp(argv[1], "--yes") == 0) {
        command.mode = Mode::yes;
        ++at;
    } else if (std::strcmp(argv[1], "--dry-run") == 0) {
        command.mode = Mode::dry_run;
        ++at;
    } else if (std::strcmp(argv[1], "--undo") == 0) {
        command.mode = Mode::undo;
        ++at;
    }
    if (at >= argc || (command.mode == Mode::undo && argc > at + 1)) {
        fatal(usage, "");
    }
    command.table = apply_default_extension(argv[at]);
    if (at + 1 < argc) {
        command.sound = apply_default_extension(argv[at + 1]);
    }
    return command;
}

}  // namespace tabkit
