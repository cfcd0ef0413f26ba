#include "command_options.h"

#include <string_view>
#include <utility>

namespace tabkit {

namespace {

const OptionSpec* find_long(std::span<const OptionSpec> options, std::string_view name)
{
    for (const OptionSpec& option : options) {
        if (name == option.long_name) {
            return &option;
        }
    }
    return nullptr;
}

const OptionSpec* find_short(std::span<const OptionSpec> options, char name)
{
    for (const OptionSpec& option : options) {
        if (option.short_name != '\0' && option.short_name == name) {
            return &option;
        }
    }
    return nullptr;
}

void take(CommandArguments& arguments, const OptionSpec& option, std::string spelled)
{
    arguments.options.push_back(option.code);
    arguments.spelled.push_back(std::move(spelled));
}

void mark_unknown(CommandArguments& arguments, std::string spelled)
{
    if (arguments.unknown.empty()) {
        arguments.unknown = std::move(spelled);
    }
}

}  // namespace

CommandArguments read_arguments(int argc, char** argv, std::span<const OptionSpec> options, bool slash_help)
{
    CommandArguments arguments;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (options_ended || word.size() < 2 || word[0] != '-') {
            if (!options_ended && slash_help && word == "/?") {
                arguments.help = true;
            } else {
                arguments.operands.emplace_back(word);
            }
        } else if (word == "--") {
            options_ended = true;
        } else if (word.substr(0, 2) == "--") {
            const std::string_view name = word.substr(2);
            if (name == "help") {
                arguments.help = true;
            } else if (name == "version") {
                arguments.version = true;
            } else if (const OptionSpec* option = find_long(options, name)) {
                take(arguments, *option, std::string(word));
            } else {
                mark_unknown(arguments, std::string(word));
            }
        } else {
            for (const char letter : word.substr(1)) {
                std::string spelled(1, '-');
                spelled += letter;
                if (letter == 'h') {
                    arguments.help = true;
                } else if (const OptionSpec* option = find_short(options, letter)) {
                    take(arguments, *option, spelled);
                } else {
                    mark_unknown(arguments, spelled);
                }
            }
        }
    }
    return arguments;
}

}  // namespace tabkit
