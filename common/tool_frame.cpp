#include "tool_frame.h"

#include <array>
#include <cstdarg>
#include <cstdlib>

#include "platform.h"

namespace tabkit {

FilePair files;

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

void report(std::string_view message, std::string_view subject, int keep_going)
{
    std::string line;
    line.reserve(message.size() + subject.size() + 1);
    line.append(message).append(subject).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    if (keep_going == 0) {
        close_files();
        std::exit(EXIT_FATAL);  // exit() writes out what standard output still holds
    }
}

void warn(const char* format, ...)
{
    std::array<char, 256> text{};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    report(text.data(), "", 1);
}

void fatal(std::string_view message, std::string_view subject)
{
    report(message, subject, 0);
    std::abort();  // not reached: report() does not return when keep_going is 0
}

namespace {

void close_one(std::FILE*& stream)
{
    if (stream != nullptr) {
        std::fclose(stream);  // the result is not examined: the writes that matter were checked
        stream = nullptr;
    }
}

}  // namespace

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
    const bool no_extension =
        last_dot == std::string::npos ||
        (last_backslash != std::string::npos && last_dot < last_backslash);
    if (no_extension) {
        name += ".DBF";
    }
    return name;
}

void start_run(const ProgramTexts& texts, int argc, int required)
{
    setup_console_streams();
    print_banner(texts.banner, texts.version, texts.date);
    if (argc < required + 1) {
        fatal(texts.usage, "");
    }
}

std::FILE* open_or_fail(const std::string& name, const char* mode)
{
    std::FILE* stream = std::fopen(name.c_str(), mode);
    if (stream == nullptr) {
        fatal("Unable to open -> ", name);
    }
    return stream;
}

}  // namespace tabkit
