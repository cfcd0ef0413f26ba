// The lines of a program's console text that are too wide for a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tabkit::test {

inline constexpr std::size_t LINE_COLUMNS = 80;

struct WideLine {
    std::size_t number = 0;  // from 1
    std::size_t columns = 0;
    std::string text;
};

// The columns a line takes: a tab to the next multiple of 8, a UTF-8
// character one column.
std::size_t line_columns(std::string_view line);

// The lines of `text` wider than LINE_COLUMNS, but for those that are wide
// only by a word no line could hold: a path or name that, with its line's
// indent, is itself past the width, or one that is in `long_words` (the
// run's arguments and the names in its folder) and makes the line wide.
std::vector<WideLine> wide_lines(std::string_view text, const std::vector<std::string>& long_words);

}  // namespace tabkit::test
