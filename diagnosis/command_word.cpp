#include "command_word.h"

namespace tabkit {

namespace {

bool is_safe_in_shell(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-' || c == '/' || c == '+' || c == ',' || c == ':' ||
           c == '@' || c == '%';
}

}  // namespace

#ifdef _WIN32

std::string shell_word(const std::string& word)
{
    bool safe = !word.empty();
    for (const char c : word) {
        safe = safe && (is_safe_in_shell(c) || c == '\\') && c != '%';
    }
    // cmd.exe splits at blanks and takes & | < > ^ as its own unless quoted;
    // no Windows name holds a double quote.
    return safe ? word : "\"" + word + "\"";
}

std::string argument_name(const std::string& name)
{
    return name;
}

std::string count_mark()
{
    return "?";
}

std::string guess_mark()
{
    return "/?";
}

bool shell_cuts_files()
{
    return false;
}

#else

std::string shell_word(const std::string& word)
{
    // A leading "-" would be read as an option, quoted or not.
    const std::string path = !word.empty() && word[0] == '-' ? "./" + word : word;
    bool safe = !path.empty();
    for (const char c : path) {
        safe = safe && is_safe_in_shell(c);
    }
    if (safe) {
        return path;
    }
    std::string quoted = "'";
    for (const char c : path) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string argument_name(const std::string& name)
{
    return !name.empty() && name[0] == '-' ? "./" + name : name;
}

std::string count_mark()
{
    return "'?'";
}

std::string guess_mark()
{
    return "'/?'";
}

bool shell_cuts_files()
{
    return true;
}

#endif

}  // namespace tabkit
