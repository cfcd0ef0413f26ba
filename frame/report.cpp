#include "report.h"

#include "fitted_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_pair.h"
#include "fitted_lines.h"
#include "formatted_text.h"
#include "json_text.h"
#include "platform.h"

namespace tabkit {

namespace {

// std::exit closes every file of the run, writing out what is buffered.
[[noreturn]] void end_fatally()
{
    if (!standard_output_delivered()) {
        write_report_line(OUTPUT_FAILED);
    }
    restore_console();
    std::exit(EXIT_FATAL);
}

}  // namespace

void write_report_line(std::string_view text, std::string_view subject)
{
    std::string line;
    line.reserve(text.size() + subject.size() + 1);
    line.append(text).append(subject);
    // A warning goes on under its first word, so that it fits a terminal.
    constexpr std::string_view warning_mark = "WARNING - ";
    if (line.starts_with(warning_mark)) {
        line = fitted_lines(std::string_view(line).substr(warning_mark.size()), warning_mark,
                            std::string(warning_mark.size(), ' '));
    } else {
        line.push_back('\n');
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
}

bool standard_output_delivered()
{
    // Both tests are needed: a flush with nothing left to write can succeed although an earlier
    // write failed, and the stream's error flag still remembers that one.
    const bool flushed = std::fflush(stdout) == 0;
    return flushed && std::ferror(stdout) == 0;
}

void report(std::string_view message, std::string_view subject, int keep_going)
{
    write_report_line(message, subject);
    if (keep_going == 0) {
        end_fatally();
    }
}

void report_with_detail(std::string_view message, std::string_view subject, std::string_view detail)
{
    // A name, and the ways out that name files, shown visibly: a name's bytes never drive the terminal.
    write_report_line(message, utf8_visible(subject));
    if (!detail.empty()) {
        const std::string lines = fitted_lines(utf8_visible(detail), "  ", "  ");
        std::fwrite(lines.data(), 1, lines.size(), stderr);
    }
}

void fatal_with_detail(std::string_view message, std::string_view subject, std::string_view detail)
{
    report_with_detail(message, subject, detail);
    end_fatally();
}

void fatal_out_of_memory(FilePair& files)
{
    // Fixed texts, written as they are: building a line could need memory again.
    std::fputs("Unable to finish the run\n  ", stderr);
    std::fputs(std::strerror(ENOMEM), stderr);
    std::fputs("\n", stderr);
    close_files(files);
    if (!standard_output_delivered()) {
        write_report_line(OUTPUT_FAILED);
    }
    restore_console();
    std::_Exit(EXIT_FATAL);
}

void fatal_out_of_memory()
{
    FilePair none;
    fatal_out_of_memory(none);
}

std::string reason_text(int error)
{
    if (error == NOT_A_REGULAR_FILE) {
        return "Not a regular file";
    }
    return error == 0 ? std::string() : std::string(std::strerror(error));
}

void warn(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatted_from(format, arguments);
    va_end(arguments);
    report(text, "", 1);
}

void fatal(std::string_view message, std::string_view subject)
{
    report(message, subject, 0);
    std::abort();  // not reached: report() does not return when keep_going is 0
}

}  // namespace tabkit
