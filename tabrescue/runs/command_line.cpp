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

}  // namespace

std::span<const OptionSpec> rescue_options()
{
    return RESCUE_OPTIONS;
}

Command read_command_line(const CommandArguments& arguments, const ProgramTexts& texts)
{
    Command command;
    const auto exclusive = [&](std::size_t first, std::size_t second) {
        // Which of them was meant is the user's to say, not a guess.
        std::string both = arguments.spelled[first];
        both.append(" ").append(arguments.spelled[second]);
        usage_error(texts, "Options that exclude each other -> ", both);
    };
    std::size_t first_mode = arguments.options.size();
    std::size_t first_kind = arguments.options.size();  // --rebuild or --salvage
    std::size_t new_memo_at = arguments.options.size();
    std::size_t sound_at = arguments.options.size();
    std::string sound_given;
    std::size_t code_page_at = arguments.options.size();
    for (std::size_t i = 0; i < arguments.options.size(); ++i) {
        if (arguments.options[i] == CODE_PAGE) {
            unsigned page = 0;
            if (!command.code_page.empty()) {
                usage_error(texts, "Too many code pages -> ", arguments.values[i]);
            }
            if (!code_page_of_name(arguments.values[i], page)) {
                usage_error(texts, "No code page these programs know -> ", arguments.values[i]);
            }
            command.code_page = arguments.values[i];
            code_page_at = i;
            continue;
        }
        if (arguments.options[i] == FORCE) {
            command.force = true;
            continue;
        }
        if (arguments.options[i] == NEW_MEMO) {
            command.new_memo = true;
            new_memo_at = std::min(new_memo_at, i);
            continue;
        }
        if (arguments.options[i] == REBUILD || arguments.options[i] == SALVAGE) {
            if (first_kind < i && arguments.options[first_kind] != arguments.options[i]) {
                exclusive(first_kind, i);
            }
            first_kind = std::min(first_kind, i);
            command.rebuild = command.rebuild || arguments.options[i] == REBUILD;
            continue;
        }
        if (arguments.options[i] == SOUND_OPTION) {
            if (!sound_given.empty()) {
                usage_error(texts, "Too many names -> ", arguments.values[i]);
            }
            sound_given = arguments.values[i];
            sound_at = std::min(sound_at, i);
            continue;
        }
        const auto mode = static_cast<Mode>(arguments.options[i]);
        if (first_mode < i && mode != command.mode) {
            // Which of them was meant is the user's to say, not a guess.
            std::string both = arguments.spelled[first_mode];
            both.append(" ").append(arguments.spelled[i]);
            usage_error(texts, "Options that exclude each other -> ", both);
        }
        first_mode = std::min(first_mode, i);
        command.mode = mode;
    }
    if (command.new_memo && command.mode == Mode::undo) {
        usage_error(texts, "Options that exclude each other -> ", "--undo --new-memo");
    }
    if (command.mode == Mode::undo && first_kind < arguments.options.size()) {
        exclusive(std::min(first_mode, first_kind), std::max(first_mode, first_kind));
    }
    // A new memo file goes with a rescue of the table itself.
    if (command.new_memo && first_kind < arguments.options.size()) {
        exclusive(std::min(new_memo_at, first_kind), std::max(new_memo_at, first_kind));
    }
    const std::vector<std::string>& names = arguments.operands;
    if (command.force && command.code_page.empty()) {
        usage_error(texts, "--force goes with --code-page -> ", "--force");
    }
    if (!command.code_page.empty()) {
        // A code page set is a choice about one table, and no rescue beside it.
        for (const std::size_t other : {first_mode, first_kind, new_memo_at, sound_at}) {
            if (other < arguments.options.size() &&
                (other != first_mode || command.mode == Mode::undo)) {
                exclusive(std::min(code_page_at, other), std::max(code_page_at, other));
            }
        }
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
        return command;
    }
    if (names.empty()) {
        usage_error(texts, "", "");
    }
    if (command.rebuild) {
        // The lost descriptors are rebuilt from the table's own records alone.
        if (sound_at < arguments.options.size()) {
            exclusive(std::min(first_kind, sound_at), std::max(first_kind, sound_at));
        }
        if (names.size() > 1) {
            usage_error(texts, "Too many names for --rebuild -> ", names[1]);
        }
        command.table = table_file_name(names[0]);
        return command;
    }
    if (first_kind < arguments.options.size()) {
        // --salvage NEW TABLE [SOUND]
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
        return command;
    }
    if (command.mode == Mode::undo) {
        if (!sound_given.empty()) {
            usage_error(texts, "Options that exclude each other -> ", arguments.spelled[first_mode] + " --sound");
        }
        // Over many names or a folder, every rescue there is taken back, one by one.
        command.many = names.size() > 1 || any_folder(names);
        command.operands = names;
        command.table = table_file_name(names[0]);
        return command;
    }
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
        return command;
    }
    command.table = table_file_name(names[0]);
    if (sound_second) {
        command.sound = table_file_name(names[1]);
        command.sound_by_place = true;
        command.operands = names;
    } else if (!sound_given.empty()) {
        command.sound = table_file_name(sound_given);
    }
    return command;
}

}  // namespace tabkit
