// What the programs share around their own work: standard streams, banner,
// argument check, file names, opening, checked file operations, problem
// reports, closing, exit status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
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
    const char* name;    // as --version shows it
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

// A warning whose text, of any length, is built from a printf format.
[[gnu::format(printf, 1, 2)]] void warn(const char* format, ...);

// report() with keep_going 0, for call sites that must not go on.
[[noreturn]] void fatal(std::string_view message, std::string_view subject);

void close_files();

// Adds ".DBF" unless the name's last component already holds a full stop.
// The backslash is the only directory separator the rule knows.
std::string apply_default_extension(std::string_view argument);

// Start-up: standard streams made safe, console streams, then a lone --help
// (usage on standard output) or --version ends the run with status 0; else the
// banner, and the usage report when fewer than `required` arguments follow the
// program name.
void start_run(const ProgramTexts& texts, int argc, char** argv, int required = 3);

// Reads one whole line of standard input and gives its first character, or
// EOF once input has run out (then every later call returns at once). What
// standard output holds goes out first, so that the question is seen.
int read_answer_line();

// Opens `name` in `mode` or ends the run with "Unable to open -> name".
std::FILE* open_or_fail(const std::string& name, const char* mode);

// The checked file operations: each ends the run with `message` and `name`
// where the operation fails.

// All of `bytes` or the fatal report; a short read counts as failed.
void read_or_fail(std::FILE* stream, std::span<std::uint8_t> bytes, std::string_view message,
                  std::string_view name);

// Up to `bytes.size()` bytes; fewer at the end of the file, the fatal report
// where the stream reports an error. Gives the count read.
std::size_t read_to_end_or_fail(std::FILE* stream, std::span<std::uint8_t> bytes,
                                std::string_view message, std::string_view name);

void write_or_fail(std::FILE* stream, std::span<const std::uint8_t> bytes,
                   std::string_view message, std::string_view name);

// The write, then a flush, so that a write that fails only when the buffer goes
// out is reported here and not lost at closing.
void write_and_flush_or_fail(std::FILE* stream, std::span<const std::uint8_t> bytes,
                             std::string_view message, std::string_view name);

void seek_or_fail(std::FILE* stream, long offset, std::string_view message,
                  std::string_view name);

// Size of the file open in `stream`, its position left alone.
std::int64_t size_or_fail(std::FILE* stream, std::string_view message, std::string_view name);

// The end of a complete run: standard output flushed and checked, both files
// closed; gives `status` back for main to return. A failed standard output is
// the fatal "Unable to write to standard output" instead, followed by `done`,
// where given, to say what the run had already done to the files.
int finish_run(int status, std::string_view done = "");

}  // namespace tabkit
