/*
 * Turns argv into a CommandArguments in one pass from left to right, printing nothing and ending
 * nothing: the caller acts on the result. Each word is an operand, the "--" mark, a long option or
 * a group of short letters; the option table is searched for the name, and take() records what was
 * found. The loop's index is passed by reference to take_with_value, which moves it on when an
 * option uses up the next word. An unknown option or a missing value does not stop the pass, and
 * the first of each kind is the one kept.
 */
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

// Adds to all three vectors together, so that one index means the same option in options, spelled
// and values.
void take(CommandArguments& arguments, const OptionSpec& option, std::string spelled, std::string value = {})
{
    arguments.options.push_back(option.code);
    arguments.spelled.push_back(std::move(spelled));
    arguments.values.push_back(std::move(value));
}

// An option that takes a value: the rest of its word, else the next argument.
void take_with_value(CommandArguments& arguments, const OptionSpec& option, std::string spelled,
                     std::string_view rest, int argc, char** argv, int& i)
{
    if (!rest.empty()) {
        take(arguments, option, std::move(spelled), std::string(rest));
    } else if (i + 1 < argc) {
        // Stepping i here keeps the loop in read_arguments from reading the value again as a word
        // of its own. The next word is taken whatever it looks like, "-x" or "--" included.
        take(arguments, option, std::move(spelled), argv[++i]);
    } else if (arguments.missing_value.empty()) {
        arguments.missing_value = std::move(spelled);
    }
}

bool all_digits(std::string_view word)
{
    // The search finds nothing in an empty word either, so emptiness needs its own test.
    return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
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
        // A lone "-" has one character and so is an operand; once "--" was seen, "-x" is one too.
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
            const std::size_t equals = name.find('=');
            // Without a '=' equals is npos and substr gives the whole name, so one lookup serves
            // both "show" and "show=5".
            const OptionSpec* valued = find_long(options, name.substr(0, equals));
            if (valued != nullptr && valued->takes_count) {
                if (equals != std::string_view::npos) {
                    // The digits are not checked here: "--show=abc" hands "abc" to the caller.
                    take(arguments, *valued, std::string(word), std::string(name.substr(equals + 1)));
                } else if (i + 1 < argc && !options_ended && all_digits(argv[i + 1])) {
                    // Without the digits test, "--show stale" would take the operand "stale" as
                    // its count.
                    take(arguments, *valued, std::string(word), argv[++i]);
                } else {
                    take(arguments, *valued, std::string(word));
                }
            } else if (name == "help") {
                arguments.help = true;
            } else if (name == "version") {
                arguments.version = true;
            } else if (valued != nullptr && valued->takes_value) {
                const std::string_view rest = equals == std::string_view::npos ? "" : name.substr(equals + 1);
                // The spelling stops before the '=': "--name=VALUE" is kept as "--name", 2 + 4
                // characters.
                take_with_value(arguments, *valued, std::string(word.substr(0, 2 + name.substr(0, equals).size())),
                                rest, argc, argv, i);
            } else if (const OptionSpec* option = find_long(options, name)) {
                take(arguments, *option, std::string(word));
            } else {
                // "--yes=1" ends here where "yes" takes no value, because the last lookup used the
                // name with its "=1".
                mark_unknown(arguments, std::string(word));
            }
        } else {
            const std::string_view letters = word.substr(1);
            for (std::size_t at = 0; at < letters.size(); ++at) {
                const char letter = letters[at];
                std::string spelled(1, '-');
                spelled += letter;
                const OptionSpec* option = letter == 'h' ? nullptr : find_short(options, letter);
                if (letter == 'h') {
                    arguments.help = true;
                } else if (option != nullptr && option->takes_value) {
                    // With 'o' taking a value, "-ofile" gives the rest "file", while "-yo file"
                    // leaves it empty and uses the next argument. The break is needed because the
                    // letters left over are the value, not more options.
                    take_with_value(arguments, *option, spelled, letters.substr(at + 1), argc, argv, i);
                    break;
                } else if (option != nullptr) {
                    // An option with takes_count given by its letter comes here too, and its value
                    // stays empty.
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
