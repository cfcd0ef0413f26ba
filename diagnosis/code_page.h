// The code page marks of byte 29 (the language driver) by name, and the
// encoding names of a shapefile's .cpg file with the mark that stands for them.
#pragma once

#include <cstdint>
#include <string>

namespace tabkit {

// "code page 1252", "none, readers guess", or empty for a byte that is no mark.
std::string code_page_name(std::uint8_t mark);

struct CodePageFile {
    bool read = false;         // a .cpg file was there and read
    std::string text;          // its first line, blanks around it taken off, shown visibly
    bool has_mark = false;     // a code page mark stands for it
    std::uint8_t mark = 0;
};

// The encoding a .cpg file names ("UTF-8", "1252", "ANSI 1252", "CP1251",
// "ISO-8859-1", ...) and the mark for it, where one exists.
CodePageFile read_code_page_text(const std::string& contents);

}  // namespace tabkit
