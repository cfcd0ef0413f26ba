// What both programs share around their own work: console streams, banner,
// argument check, file names, opening, problem reports, closing, exit status.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tabkit {

// Each program closes the file it writes first.
enum class CloseOrder { damaged_first, partner_first };

struct FilePair {
    std::FILE* damaged = nullptr;  // the bad file, first argument
    std::FILE* partner = nullptr;  // the good file (tabmend) or the output file (tabglean)
    CloseOrder close_order = CloseOrder::damaged_first;
};

// The run's one pair: report() and close_files() reach it from every step.
extern FilePair files;

struct ProgramTexts {
    const char* banner;  // a format with two %s: the version, then the date
    const char* version;
    const char* date;
    const char* usage;
};

inline constexpr int EXIT_FATAL = 2;

// Standard error unbuffered; standard output unbuffered on a terminal only.
void setup_console_streams();

void print_banner(const char* banner, const char* version, const char* date);

// Writes message, subject and a line feed to standard error. With keep_going 0
// it closes both files and ends the run with status 2.
void report(std::string_view message, std::string_view subject, int keep_going);

// A warning whose text is built from a printf format; goes through report().
[[gnu::format(printf, 1, 2)]] void warn(const char* format, ...);

// report() with keep_going 0, for call sites that must not go on.
[[noreturn]] void fatal(std::string_view message, std::string_view subject);

void close_files();

// Adds ".DBF" unless the name's last component already holds a full stop.
// The backslash is the only directory separator the rule knows.
std::string apply_default_extension(std::string_view argument);

// Start-up: console streams, banner, and the usage report when fewer than
// `required` arguments follow the program name.
void start_run(const ProgramTexts& texts, int argc, int required = 3);

// Opens `name` in `mode` or ends the run with "Unable to open -> name".
std::FILE* open_or_fail(const std::string& name, const char* mode);

}  // namespace tabkit
