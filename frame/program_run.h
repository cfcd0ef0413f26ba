// The start and the end of a program's run: standard streams, banner,
// argument check, --help and --version, and the checked end.
#pragma once

#include <string_view>

namespace tabkit {

struct ProgramTexts {
    const char* name;    // as --version shows it
    const char* banner;  // a format with two %s: the version, then the date
    const char* version;
    const char* date;
    const char* usage;
};

// Standard error unbuffered; standard output unbuffered on a terminal only.
void setup_console_streams();

void print_banner(const char* banner, const char* version, const char* date);

// Start-up: standard streams made safe, console streams, then a lone --help
// (usage on standard output) or --version ends the run with status 0; else the
// banner, and the usage report when fewer than `required` arguments follow the
// program name.
void start_run(const ProgramTexts& texts, int argc, char** argv, int required = 3);

// The end of a complete run: standard output flushed and checked, both files
// closed; gives `status` back for main to return. A failed standard output is
// the fatal "Unable to write to standard output" instead, followed by `done`,
// where given, to say what the run had already done to the files.
int finish_run(int status, std::string_view done = "");

}  // namespace tabkit
