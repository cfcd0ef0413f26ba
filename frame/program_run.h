// The start and the end of a program's run: standard streams, banner,
// command line, --help and --version, and the checked end.
#pragma once

#include <span>
#include <string_view>

#include "command_options.h"
#include "file_pair.h"

namespace tabkit {

struct ProgramTexts {
    const char* name;    // the program's name, as --version shows it
    const char* banner;  // a format with %s for the version, and a second for the date where it has one
    const char* version;  // nullptr: the package's version, as --version shows it
    const char* date;     // nullptr: none
    const char* usage;
    const char* help = nullptr;  // what --help prints; where none, the usage
};

// Standard error unbuffered; standard output unbuffered on a terminal only.
void setup_console_streams();

void print_banner(const char* banner, const char* version, const char* date);

// Start-up of tabmend and tabglean: standard streams made safe, console
// streams, the arguments as UTF-8, then a lone --help (usage on standard
// output) or --version ends the run with status 0; else the banner, and the
// usage report when fewer than `required` arguments follow the program name.
void start_run(const ProgramTexts& texts, int& argc, char**& argv, int required = 3);

// Start-up of a program that takes options: the same streams and arguments,
// then the command line read. Help anywhere (-h, --help, and /? on Windows)
// prints the help text, --version the version, on standard output with status
// 0; else the banner, unless an option that leaves it out is given, and an
// unknown option, or one without the value it takes, is a usage error that names it.
CommandArguments start_run_with_options(const ProgramTexts& texts, int& argc, char**& argv,
                                        std::span<const OptionSpec> options);

// A command line the program cannot take: the line that says why (`message`
// and `subject`; none where `message` is empty), the usage text, status 2.
[[noreturn]] void usage_error(const ProgramTexts& texts, std::string_view message, std::string_view subject);

// The end of a complete run: standard output flushed and checked, both files
// closed; gives `status` back for main to return. A failed standard output is
// the fatal "Unable to write to standard output" instead, followed by `done`,
// where given, to say what the run had already done to the files.
int finish_run(FilePair& files, int status, std::string_view done = "");
// The same for a run that holds no file open at its end.
int finish_run(int status, std::string_view done = "");

}  // namespace tabkit
