// Long lines of a report broken to fit a terminal of 80 columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabkit {

inline constexpr std::size_t TERMINAL_COLUMNS = 80;

// `text` broken at spaces into lines of at most `width` columns, a tab
// taking the line to the next multiple of 8 and a UTF-8 character one
// column; the first line begins with `first`, the others with `rest`, each
// ends with a line feed. A word wider than the room is kept whole on a line
// of its own.
std::string fitted_lines(std::string_view text, std::string_view first, std::string_view rest,
                         std::size_t width = TERMINAL_COLUMNS);

// "\t     records at: TEXT\n": the label set right in 15 columns behind a
// tab, the text fitted to the terminal and going on under its first word.
std::string labelled_line(std::string_view label, std::string_view text);

}  // namespace tabkit
