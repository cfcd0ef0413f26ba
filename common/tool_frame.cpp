/*
 * Frames a command-line run: start-up, messages on standard error, checked file calls and the
 * exit. start_run comes first and finish_run last; in between, the *_or_fail helpers hand a
 * failure to fatal, which does not return. Both ways out close the streams held in the shared
 * files pair and check that standard output got through, so lost output turns even a good run into
 * EXIT_FATAL.
 */
#include "tool_frame.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace tabkit {

// Streams stored here are closed on the way out, so a tool that closes one itself must also null
// it.
FilePair files;

namespace {

constexpr std::string_view OUTPUT_FAILED = "Unable to write to standard output";

void write_line(std::string_view text, std::string_view subject = "")
{
    std::string line;
    line.reserve(text.size() + subject.size() + 1);
    line.append(text).append(subject).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// What standard output still holds goes out now, and the stream tells whether
// every write to it, this one included, got through.
bool standard_output_delivered()
{
    const bool flushed = std::fflush(stdout) == 0;
    return flushed && std::ferror(stdout) == 0;
}

[[noreturn]] void end_fatally()
{
    close_files();
    if (!standard_output_delivered()) {
        write_line(OUTPUT_FAILED);
    }
    std::exit(EXIT_FATAL);
}

// Takes the pointer by reference and nulls it, so a second close_files does nothing.
void close_one(std::FILE*& stream)
{
    if (stream != nullptr) {
        std::fclose(stream);  // the result is not examined: the writes that matter were checked
        stream = nullptr;
    }
}

// Counts only when nothing else is given: --help beside a file name is an ordinary argument.
bool lone_argument(int argc, char** argv, const char* option)
{
    return argc == 2 && std::strcmp(argv[1], option) == 0;
}

}  // namespace

void setup_console_streams()
{
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (is_terminal(stdout)) {
        // Keeps both streams in program order on the console.
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
}

// The banner is itself the format and must take two strings: version, then date.
void print_banner(const char* banner, const char* version, const char* date)
{
    std::fprintf(stderr, banner, version, date);
}

void report(std::string_view message, std::string_view subject, int keep_going)
{
    write_line(message, subject);
    if (keep_going == 0) {
        end_fatally();
    }
}

void warn(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The first vsnprintf uses up the argument list, so the second needs a copy made beforehand.
    va_list again;
    va_copy(again, arguments);
    // Measures only: "%d odd" with 12 gives 6, so 7 bytes are set aside. A negative result, an
    // error, leaves an empty text.
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    // Room for the NUL that vsnprintf always writes, dropped afterwards.
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1U, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    report(text, "", 1);
}

void fatal(std::string_view message, std::string_view subject)
{
    report(message, subject, 0);
    std::abort();  // not reached: report() does not return when keep_going is 0
}

void close_files()
{
    if (files.close_order == CloseOrder::damaged_first) {
        close_one(files.damaged);
        close_one(files.partner);
    } else {
        close_one(files.partner);
        close_one(files.damaged);
    }
}

std::string apply_default_extension(std::string_view argument)
{
    std::string name(argument);
    const auto last_dot = name.rfind('.');
    const auto last_backslash = name.rfind('\\');
    // A dot counts only behind the last backslash: in OLD.D\CUST the dot at 3 lies before the
    // backslash at 5, so .DBF is added.
    const bool no_extension =
        last_dot == std::string::npos ||
        (last_backslash != std::string::npos && last_dot < last_backslash);
    if (no_extension) {
        name += ".DBF";
    }
    return name;
}

void start_run(const ProgramTexts& texts, int argc, char** argv, int required)
{
    ensure_standard_streams();
    setup_console_streams();
    if (lone_argument(argc, argv, "--help")) {
        std::printf("%s\n", texts.usage);
        std::exit(finish_run(0));
    }
    if (lone_argument(argc, argv, "--version")) {
        std::printf("%s v%s\n", texts.name, texts.version);
        std::exit(finish_run(0));
    }
    print_banner(texts.banner, texts.version, texts.date);
    // argv[0] counts too: with required 1, argc must be at least 2.
    if (argc < required + 1) {
        fatal(texts.usage, "");
    }
}

// Returns the line's first character and discards the rest, so the next question reads no
// leftovers: "yes" gives 'y', an empty line the line feed, end of input EOF.
int read_answer_line()
{
    std::fflush(stdout);  // the question must be out before the wait, on a pipe too
    if (std::feof(stdin) || std::ferror(stdin)) {
        return EOF;
    }
    const int first = std::getc(stdin);
    for (int c = first; c != EOF && c != '\n';) {
        c = std::getc(stdin);
    }
    return first;
}

std::FILE* open_or_fail(const std::string& name, const char* mode)
{
    std::FILE* stream = std::fopen(name.c_str(), mode);
    if (stream == nullptr) {
        fatal("Unable to open -> ", name);
    }
    return stream;
}

void read_or_fail(std::FILE* stream, std::span<std::uint8_t> bytes, std::string_view message,
                  std::string_view name)
{
    if (std::fread(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        fatal(message, name);
    }
}

std::size_t read_to_end_or_fail(std::FILE* stream, std::span<std::uint8_t> bytes,
                                std::string_view message, std::string_view name)
{
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), stream);
    // A short count at end of file is no failure here, unlike in read_or_fail; the caller sees it
    // in the result.
    if (got != bytes.size() && std::ferror(stream) != 0) {
        fatal(message, name);
    }
    return got;
}

void write_or_fail(std::FILE* stream, std::span<const std::uint8_t> bytes,
                   std::string_view message, std::string_view name)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        fatal(message, name);
    }
}

void write_and_flush_or_fail(std::FILE* stream, std::span<const std::uint8_t> bytes,
                             std::string_view message, std::string_view name)
{
    // fwrite may only fill the buffer; the flush brings a failing write to light while it can
    // still be reported.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() ||
        std::fflush(stream) != 0) {
        fatal(message, name);
    }
}

void seek_or_fail(std::FILE* stream, long offset, std::string_view message,
                  std::string_view name)
{
    if (std::fseek(stream, offset, SEEK_SET) != 0) {
        fatal(message, name);
    }
}

std::int64_t size_or_fail(std::FILE* stream, std::string_view message, std::string_view name)
{
    std::int64_t size = 0;
    if (get_file_size(stream, &size) != 0) {
        fatal(message, name);
    }
    return size;
}

// Must be the last step: it closes the files. When standard output failed it does not return, and
// a done text goes to standard error.
int finish_run(int status, std::string_view done)
{
    if (!standard_output_delivered()) {
        write_line(OUTPUT_FAILED);
        if (!done.empty()) {
            write_line(done);
        }
        close_files();
        std::exit(EXIT_FATAL);
    }
    close_files();
    return status;
}

}  // namespace tabkit
