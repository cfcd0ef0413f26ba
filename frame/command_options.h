// The command line of a program that takes options, read as POSIX and GNU
// tools read theirs: options before or after the operands, short ones alone or
// grouped ("-yn"), long ones spelt out, "--" ending the options, "-" an operand.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace tabkit {

struct OptionSpec {
    char short_name;        // '\0' where it has none
    const char* long_name;  // without its "--"
    int code;               // what the program makes of it
    bool no_banner = false;  // given, it leaves the banner out (a quiet run)
    bool takes_value = false;  // "--name VALUE" or "--name=VALUE"
    // A long option that may carry a count: "--show=5", or "--show 5" where
    // the next word is digits alone; none given leaves its value empty.
    bool takes_count = false;
};

struct CommandArguments {
    std::vector<int> options;          // the codes, in the order given
    std::vector<std::string> spelled;  // each option as typed: "-y", "--yes"
    std::vector<std::string> values;   // each option's value, empty for one that takes none
    std::vector<std::string> operands;
    bool help = false;     // -h or --help (and /? where the host's programs take it)
    bool version = false;  // --version
    std::string unknown;   // the first option not known, as typed ("-x", "--frob")
    std::string missing_value;  // the first option given without the value it takes, as typed
};

// Reads argv[1] on. Pure but for slash_help: "/?" asks for help too.
CommandArguments read_arguments(int argc, char** argv, std::span<const OptionSpec> options, bool slash_help);

}  // namespace tabkit
