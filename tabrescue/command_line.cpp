/*
 * Turns options and operands that are already split apart into a Command: one mode and one or two
 * table names. The option table stores each Mode as an int, which read_command_line casts back.
 */
#include "command_line.h"

#include <array>

#include "default_extension.h"

namespace tabkit {

namespace {

constexpr std::array<OptionSpec, 3> RESCUE_OPTIONS{{
    {'y', "yes", static_cast<int>(Mode::yes)},
    {'n', "dry-run", static_cast<int>(Mode::dry_run)},
    {'\0', "undo", static_cast<int>(Mode::undo)},
}};

}  // namespace

std::span<const OptionSpec> rescue_options()
{
    return RESCUE_OPTIONS;
}

Command read_command_line(const CommandArguments& arguments, const ProgramTexts& texts)
{
    Command command;
    for (std::size_t i = 0; i < arguments.options.size(); ++i) {
        const auto mode = static_cast<Mode>(arguments.options[i]);
        // The first option is compared with nothing, so it replaces the default mode freely.
        // Repeating a mode passes, as in -y --yes, while -y -n is refused.
        if (i > 0 && mode != command.mode) {
            // Which of them was meant is the user's to say, not a guess.
            std::string both = arguments.spelled[0];
            both.append(" ").append(arguments.spelled[i]);
            usage_error(texts, "Options that exclude each other -> ", both);
        }
        command.mode = mode;
    }
    const std::vector<std::string>& names = arguments.operands;
    const std::size_t most = command.mode == Mode::undo ? 1 : 2;
    if (names.empty()) {
        usage_error(texts, "", "");
    }
    // names[most] is the first surplus name: the second with --undo, the third otherwise.
    if (names.size() > most) {
        usage_error(texts, command.mode == Mode::undo ? "Too many names for --undo -> " : "Too many names -> ",
                    names[most]);
    }
    command.table = table_file_name(names[0]);
    if (names.size() > 1) {
        command.sound = table_file_name(names[1]);
    }
    return command;
}

}  // namespace tabkit
