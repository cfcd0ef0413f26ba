#include "command_word.h"

#include "json_text.h"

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
    // no Windows name holds a double quote, nor a control byte, which it could
    // not name: one that reached here is shown as \xHH.
    if (safe) {
        return word;
    }
    std::string quoted = "\"";
    quoted.append(utf8_visible(word)).push_back('"');
    return quoted;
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

namespace {

// $'...': every byte that is no text (a control byte, a byte of no UTF-8
// character) written as \ooo, which the shell turns back into that byte, so
// that the line shows nothing raw and its paste still names the file.
std::string dollar_quoted(const std::string& path)
{
    static constexpr char OCTAL[] = "01234567";
    std::string quoted = "$'";
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t length = text_length_at(path, at);
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(path[at]);
            quoted += '\\';
            quoted += OCTAL[byte >> 6U];
            quoted += OCTAL[(byte >> 3U) & 7U];
            quoted += OCTAL[byte & 7U];
            ++at;
            continue;
        }
        if (path[at] == '\'' || path[at] == '\\') {
            quoted += '\\';
        }
        quoted.append(path, at, length);
        at += length;
    }
    return quoted + "'";
}

}  // namespace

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
    if (utf8_visible(path) != path) {
        return dollar_quoted(path);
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
