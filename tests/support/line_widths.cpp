#include "line_widths.h"

#include <algorithm>

namespace tabkit::test {

namespace {

// What a name longer than this takes on a line is not the text's doing: an
// 8.3 name fits every line the programs write.
constexpr std::size_t NAME_COLUMNS = 12;

std::size_t column_after(std::size_t column, std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t') {
            column = (column / 8 + 1) * 8;
        } else if ((byte & 0xC0U) != 0x80U) {
            ++column;
        }
    }
    return column;
}

bool holds_name(std::string_view word, const std::vector<std::string>& long_words)
{
    // A name shown with its control bytes escaped.
    if (word.find("\\x") != std::string_view::npos || word.find("$'") != std::string_view::npos) {
        return true;
    }
    for (const auto& name : long_words) {
        if (name.size() > NAME_COLUMNS && word.find(name) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// The line's columns with each long path or name counted as an 8.3 name;
// 0 where one word alone, with the indent, is past the width.
std::size_t columns_but_names(std::string_view whole, const std::vector<std::string>& long_words)
{
    // A name with blanks in it is one word here; the longest first, so that a
    // folder's name does not hide the path of a file in it.
    std::vector<std::string> names(long_words);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string line(whole);
    for (const auto& name : names) {
        if (name.size() <= NAME_COLUMNS) {
            continue;
        }
        for (std::size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + NAME_COLUMNS)) {
            line.replace(at, name.size(), NAME_COLUMNS, 'N');
        }
    }
    std::size_t column = 0;
    std::size_t at = 0;
    bool indent = true;
    while (at <= line.size()) {
        const std::size_t space = line.find(' ', at);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        const std::string_view word = std::string_view(line).substr(at, end - at);
        const std::size_t after = column_after(column, word);
        if (!word.empty() && indent && after > LINE_COLUMNS) {
            return 0;
        }
        if (!word.empty() && word.find_first_not_of('\t') != std::string_view::npos) {
            indent = false;
        }
        column = after - column > NAME_COLUMNS && holds_name(word, long_words) ? column + NAME_COLUMNS : after;
        if (space == std::string_view::npos) {
            break;
        }
        ++column;
        at = space + 1;
    }
    return column;
}

}  // namespace

std::size_t line_columns(std::string_view line)
{
    return column_after(0, line);
}

std::vector<WideLine> wide_lines(std::string_view text, const std::vector<std::string>& long_words)
{
    std::vector<WideLine> wide;
    std::size_t number = 1;
    std::size_t at = 0;
    while (at < text.size()) {
        // A carriage return starts the line anew on a terminal, as a progress line does.
        const std::size_t feed = text.find_first_of("\r\n", at);
        const std::size_t end = feed == std::string_view::npos ? text.size() : feed;
        const std::string_view line = text.substr(at, end - at);
        const std::size_t columns = line_columns(line);
        if (columns > LINE_COLUMNS && columns_but_names(line, long_words) > LINE_COLUMNS) {
            wide.push_back({number, columns, std::string(line)});
        }
        if (feed != std::string_view::npos && text[feed] == '\n') {
            ++number;
        }
        at = end + 1;
    }
    return wide;
}

}  // namespace tabkit::test
