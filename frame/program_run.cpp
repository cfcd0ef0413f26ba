#include "program_run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "file_pair.h"
#include "platform.h"
#include "report.h"

namespace tabkit {

namespace {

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

void print_banner(const char* banner, const char* version, const char* date)
{
    std::fprintf(stderr, banner, version, date);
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
    if (argc < required + 1) {
        fatal(texts.usage, "");
    }
}

int finish_run(int status, std::string_view done)
{
    if (!standard_output_delivered()) {
        write_report_line(OUTPUT_FAILED);
        if (!done.empty()) {
            write_report_line(done);
        }
        close_files();
        std::exit(EXIT_FATAL);
    }
    close_files();
    return status;
}

}  // namespace tabkit
