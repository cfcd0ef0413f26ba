/*
 * Wraps report text greedily: each word joins the current line while it fits, else it starts a new
 * one. Columns on the screen are counted apart from bytes, since tabs and UTF-8 characters make
 * the two differ.
 */
#include "fitted_lines.h"

namespace tabkit {

namespace {

std::size_t column_after(std::size_t column, std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t') {
            // Columns 0 to 7 go to 8, and 8 itself goes on to 16.
            column = (column / 8 + 1) * 8;
        } else if ((byte & 0xC0U) != 0x80U) {
            ++column;  // a continuation byte shares its character's column
        }
    }
    return column;
}

}  // namespace

std::string fitted_lines(std::string_view text, std::string_view first, std::string_view rest, std::size_t width)
{
    std::string lines(first);
    std::size_t column = column_after(0, first);
    bool line_empty = true;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::string_view word = text.substr(at, space == std::string_view::npos ? text.size() - at : space - at);
        at = space == std::string_view::npos ? text.size() : space + 1;
        // The joining space is counted too, and a word that ends exactly at `width` still fits.
        // Doubled spaces give an empty word, which keeps both spaces within a line.
        const std::size_t end = column_after(column + (line_empty ? 0 : 1), word);
        if (!line_empty && end > width) {
            lines.append("\n").append(rest);
            column = column_after(0, rest);
            line_empty = true;
        }
        if (!line_empty) {
            lines += ' ';
            ++column;
        }
        lines.append(word);
        column = column_after(column, word);
        line_empty = false;
    }
    lines += '\n';
    return lines;
}

std::string labelled_line(std::string_view label, std::string_view text)
{
    constexpr std::size_t label_columns = 15;
    std::string first = "\t";
    // "records at" has 10 characters and gets 5 spaces; a label of 15 or more gets none, as the
    // unsigned subtraction would wrap. The 2 added below stands for the colon and space.
    first.append(label.size() < label_columns ? label_columns - label.size() : 0, ' ').append(label).append(": ");
    return fitted_lines(text, first, std::string("\t").append(label_columns + 2, ' '));
}

}  // namespace tabkit
