/*
 * Brackets a program's run. Both start functions go through prepare_run first, which readies the
 * streams and may replace the caller's argc and argv, so argv pointers taken earlier must not be
 * relied on. Help and version requests leave before the banner, command-line errors after it. The
 * finish_run forms check standard output, close the files and restore the console last, after the
 * final message.
 */
#include "program_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_pair.h"
#include "json_text.h"
#include "platform.h"
#include "report.h"

namespace tabkit {

namespace {

// argc counts the program's name: `tool --help` matches, `tool --help x` does not and goes on as
// an ordinary command line.
bool lone_argument(int argc, char** argv, const char* option)
{
    return argc == 2 && std::strcmp(argv[1], option) == 0;
}

// The streams safe and the arguments as UTF-8, before anything is read or written.
void prepare_run(int& argc, char**& argv)
{
    // Missing streams are reopened before the next call sets their buffering, which setvbuf allows
    // only before other operations on a stream.
    ensure_standard_streams();
    setup_console_streams();
    use_utf8_console();
    take_arguments_as_utf8(argc, argv);
}

[[noreturn]] void print_help(const ProgramTexts& texts)
{
    if (texts.help == nullptr) {
        std::printf("%s\n", texts.usage);
    } else {
        std::printf("%s\nThe manual: %s\n", texts.help, manual_place(texts.name).c_str());
    }
    // Ending through finish_run turns help that could not be written, on a full disk say, into
    // EXIT_FATAL instead of 0.
    std::exit(finish_run(0));
}

// The package's version: all four programs are one release.
[[noreturn]] void print_version(const ProgramTexts& texts)
{
    std::printf("%s (tabkit) %s\n", texts.name, TABKIT_VERSION);
    std::exit(finish_run(0));
}

bool leaves_banner_out(const CommandArguments& arguments, std::span<const OptionSpec> options)
{
    for (const int code : arguments.options) {
        for (const OptionSpec& option : options) {
            if (option.code == code && option.no_banner) {
                return true;
            }
        }
    }
    return false;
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

void print_banner(const char* banner, const char* version, const char* date)
{
    // A banner with a single %s leaves the date argument over, which printf ignores.
    std::fprintf(stderr, banner, version != nullptr ? version : TABKIT_VERSION, date != nullptr ? date : "");
}

void start_run(const ProgramTexts& texts, int& argc, char**& argv, int required)
{
    prepare_run(argc, argv);
    if (lone_argument(argc, argv, "--help")) {
        print_help(texts);
    }
    if (lone_argument(argc, argv, "--version")) {
        print_version(texts);
    }
    print_banner(texts.banner, texts.version, texts.date);
    // With `required` 3, an argc of 3 means two arguments and ends in the usage text; 4 goes on.
    if (argc < required + 1) {
        fatal(texts.usage, "");
    }
}

CommandArguments start_run_with_options(const ProgramTexts& texts, int& argc, char**& argv,
                                        std::span<const OptionSpec> options)
{
    prepare_run(argc, argv);
    CommandArguments arguments = read_arguments(argc, argv, options, slash_question_is_help());
    // Asked for, help comes first, whatever else the line holds: it changes nothing.
    if (arguments.help) {
        print_help(texts);
    }
    if (arguments.version) {
        print_version(texts);
    }
    if (!leaves_banner_out(arguments, options)) {
        print_banner(texts.banner, texts.version, texts.date);
    }
    // usage_error does not return, so a line with both faults reports only the unknown option.
    if (!arguments.unknown.empty()) {
        usage_error(texts, "Unknown option -> ", arguments.unknown);
    }
    if (!arguments.missing_value.empty()) {
        usage_error(texts, "Option without its value -> ", arguments.missing_value);
    }
    return arguments;
}

void usage_error(const ProgramTexts& texts, std::string_view message, std::string_view subject)
{
    if (!message.empty()) {
        write_report_line(message, utf8_visible(subject));
    }
    fatal(texts.usage, "");
}

int finish_run(FilePair& files, int status, std::string_view done)
{
    // Buffered output may fail only at this flush, so the check comes before `status` is handed
    // back.
    if (!standard_output_delivered()) {
        write_report_line(OUTPUT_FAILED);
        if (!done.empty()) {
            write_report_line(done);
        }
        close_files(files);
        restore_console();
        std::exit(EXIT_FATAL);
    }
    close_files(files);
    restore_console();
    return status;
}

int finish_run(int status, std::string_view done)
{
    FilePair none;
    return finish_run(none, status, done);
}

}  // namespace tabkit
