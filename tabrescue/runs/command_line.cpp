#include "command_line.h"

#include <algorithm>
#include <array>

#include "code_page_telling.h"
#include "default_extension.h"
#include "platform.h"

namespace tabkit {

namespace {

// Not modes: --new-memo goes with any of them but --undo, --sound names a
// file, --rebuild and --salvage go with asking, --yes or --dry-run.
constexpr int NEW_MEMO = 100;
constexpr int SOUND_OPTION = 101;
constexpr int REBUILD = 102;
constexpr int SALVAGE = 103;
constexpr int CODE_PAGE = 104;
constexpr int FORCE = 105;

constexpr std::array<OptionSpec, 9> RESCUE_OPTIONS{{
    {'y', "yes", static_cast<int>(Mode::yes)},
    {'n', "dry-run", static_cast<int>(Mode::dry_run)},
    {'\0', "undo", static_cast<int>(Mode::undo)},
    {'\0', "new-memo", NEW_MEMO},
    {'\0', "sound", SOUND_OPTION, false, true},
    {'\0', "rebuild", REBUILD},
    {'\0', "salvage", SALVAGE},
    {'\0', "code-page", CODE_PAGE, false, true},
    {'\0', "force", FORCE},
}};

bool any_folder(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        if (is_folder(name.c_str())) {
            return true;
        }
    }
    return false;
}

// Which of two options was meant is the user's to say, not a guess.
[[noreturn]] void exclusive(const CommandArguments& arguments, const ProgramTexts& texts, std::size_t first,
                            std::size_t second)
{
    std::string both = arguments.spelled[first];
    both.append(" ").append(arguments.spelled[second]);
    usage_error(texts, "Options that exclude each other -> ", both);
}

// Where each kind of option first stands among the options; their count
// where it is not given.
struct OptionsSeen {
    std::size_t first_mode;
    std::size_t first_kind;  // --rebuild or --salvage
    std::size_t new_memo_at;
    std::size_t sound_at;
    std::size_t code_page_at;
    std::string sound_given;
};

// The options into `command`, each refused where it repeats or clashes with one before it.
OptionsSeen read_options(const CommandArguments& arguments, const ProgramTexts& texts, Command& command)
{
    const std::size_t none = arguments.options.size();
    OptionsSeen seen{none, none, none, none, none, ""};
    for (std::size_t i = 0; i < arguments.options.size(); ++i) {
        const int option = arguments.options[i];
        if (option == CODE_PAGE) {
            unsigned page = 0;
            if (!command.code_page.empty()) {
                usage_error(texts, "Too many code pages -> ", arguments.values[i]);
            }
            if (!code_page_of_name(arguments.values[i], page)) {
                usage_error(texts, "No code page these programs know -> ", arguments.values[i]);
            }
            command.code_page = arguments.values[i];
            seen.code_page_at = i;
        } else if (option == FORCE) {
            command.force = true;
        } else if (option == NEW_MEMO) {
            command.new_memo = true;
            seen.new_memo_at = std::min(seen.new_memo_at, i);
        } else if (option == REBUILD || option == SALVAGE) {
            if (seen.first_kind < i && arguments.options[seen.first_kind] != option) {
                exclusive(arguments, texts, seen.first_kind, i);
            }
            seen.first_kind = std::min(seen.first_kind, i);
            command.rebuild = command.rebuild || option == REBUILD;
        } else if (option == SOUND_OPTION) {
            if (!seen.sound_given.empty()) {
                usage_error(texts, "Too many names -> ", arguments.values[i]);
            }
            seen.sound_given = arguments.values[i];
            seen.sound_at = std::min(seen.sound_at, i);
        } else {
            const auto mode = static_cast<Mode>(option);
            if (seen.first_mode < i && mode != command.mode) {
                exclusive(arguments, texts, seen.first_mode, i);
            }
            seen.first_mode = std::min(seen.first_mode, i);
            command.mode = mode;
        }
    }
    return seen;
}

// The options that exclude each other wherever they stand.
void refuse_clashes(const CommandArguments& arguments, const ProgramTexts& texts, const Command& command,
                    const OptionsSeen& seen)
{
    const std::size_t none = arguments.options.size();
    if (command.new_memo && command.mode == Mode::undo) {
        usage_error(texts, "Options that exclude each other -> ", "--undo --new-memo");
    }
    if (command.mode == Mode::undo && seen.first_kind < none) {
        exclusive(arguments, texts, std::min(seen.first_mode, seen.first_kind),
                  std::max(seen.first_mode, seen.first_kind));
    }
    // A new memo file goes with a rescue of the table itself.
    if (command.new_memo && seen.first_kind < none) {
        exclusive(arguments, texts, std::min(seen.new_memo_at, seen.first_kind),
                  std::max(seen.new_memo_at, seen.first_kind));
    }
    if (command.force && command.code_page.empty()) {
        usage_error(texts, "--force goes with --code-page -> ", "--force");
    }
    if (!command.code_page.empty()) {
        // A code page set is a choice about one table, and no rescue beside it.
        for (const std::size_t other : {seen.first_mode, seen.first_kind, seen.new_memo_at, seen.sound_at}) {
            if (other < none && (other != seen.first_mode || command.mode == Mode::undo)) {
                exclusive(arguments, texts, std::min(seen.code_page_at, other), std::max(seen.code_page_at, other));
            }
        }
    }
}

// --code-page PAGE TABLE, --rebuild TABLE and --undo TABLE: one table.
void read_one_table(const ProgramTexts& texts, const std::vector<std::string>& names, const char* too_many,
                    Command& command)
{
    if (names.size() > 1) {
        usage_error(texts, too_many, names[1]);
    }
    command.table = table_file_name(names[0]);
}

// --salvage NEW TABLE [SOUND]
void read_salvage_names(const ProgramTexts& texts, const std::vector<std::string>& names,
                        const std::string& sound_given, Command& command)
{
    if (names.size() < 2) {
        usage_error(texts, "--salvage takes a new table and the table -> ", names[0]);
    }
    if (names.size() > (sound_given.empty() ? 3U : 2U)) {
        usage_error(texts, "Too many names -> ", names[sound_given.empty() ? 3 : 2]);
    }
    command.salvage_to = table_file_name(names[0]);
    command.table = table_file_name(names[1]);
    if (names.size() > 2) {
        command.sound = table_file_name(names[2]);
    } else if (!sound_given.empty()) {
        command.sound = table_file_name(sound_given);
    }
}

// TABLE [SOUND], or many tables and folders.
void read_rescue_names(const ProgramTexts& texts, const std::vector<std::string>& names,
                       const std::string& sound_given, Command& command)
{
    // A second name without --sound is the sound table, as it always was.
    const bool sound_second = sound_given.empty() && names.size() == 2 && !any_folder(names);
    if (names.size() > (sound_second ? 2U : 1U) || any_folder(names)) {
        if (command.new_memo) {
            // A memo file made anew is a choice about one table.
            const std::size_t taken = sound_second ? 2U : 1U;
            if (names.size() > taken) {
                usage_error(texts, "Too many names for --new-memo -> ", names[taken]);
            }
            usage_error(texts, "--new-memo takes a table, not a folder -> ", names[0]);
        }
        command.many = true;
        command.operands = names;
        command.sound = sound_given.empty() ? "" : table_file_name(sound_given);
        return;
    }
    command.table = table_file_name(names[0]);
    if (sound_second) {
        command.sound = table_file_name(names[1]);
        command.sound_by_place = true;
        command.operands = names;
    } else if (!sound_given.empty()) {
        command.sound = table_file_name(sound_given);
    }
}

}  // namespace

std::span<const OptionSpec> rescue_options()
{
    return RESCUE_OPTIONS;
}

Command read_command_line(const CommandArguments& arguments, const ProgramTexts& texts)
{
    Command command;
    const OptionsSeen seen = read_options(arguments, texts, command);
    refuse_clashes(arguments, texts, command, seen);
    const std::vector<std::string>& names = arguments.operands;
    const bool kind_given = seen.first_kind < arguments.options.size();
    if (!command.code_page.empty()) {
        if (names.empty()) {
            usage_error(texts, "", "");
        }
        if (names.size() > 1) {
            usage_error(texts, "Too many names for --code-page -> ", names[1]);
        }
        if (is_folder(names[0].c_str())) {
            usage_error(texts, "--code-page takes a table, not a folder -> ", names[0]);
        }
        command.table = table_file_name(names[0]);
    } else if (names.empty()) {
        usage_error(texts, "", "");
    } else if (command.rebuild) {
        // The lost descriptors are rebuilt from the table's own records alone.
        if (seen.sound_at < arguments.options.size()) {
            exclusive(arguments, texts, std::min(seen.first_kind, seen.sound_at),
                      std::max(seen.first_kind, seen.sound_at));
        }
        read_one_table(texts, names, "Too many names for --rebuild -> ", command);
    } else if (kind_given) {
        read_salvage_names(texts, names, seen.sound_given, command);
    } else if (command.mode == Mode::undo) {
        if (!seen.sound_given.empty()) {
            usage_error(texts, "Options that exclude each other -> ", arguments.spelled[seen.first_mode] + " --sound");
        }
        // Over many names or a folder, every rescue there is taken back, one by one.
        command.many = names.size() > 1 || any_folder(names);
        command.operands = names;
        command.table = table_file_name(names[0]);
    } else {
        read_rescue_names(texts, names, seen.sound_given, command);
    }
    return command;
}

}  // namespace tabkit
