// The code page marks of byte 29 (the language driver) by name, and the
// encoding names of a shapefile's .cpg file with the mark that stands for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "code_page_tables.h"

namespace tabkit {

// "code page 1252", "none, readers guess", or empty for a byte that is no mark.
std::string code_page_name(std::uint8_t mark);

// The mark written for a code page, where one stands for it.
bool mark_of_code_page(unsigned code_page, std::uint8_t& mark);

// The code page a mark names; 0 for none, or for a Macintosh page.
unsigned code_page_of_mark(std::uint8_t mark);

struct CodePageFile {
    bool read = false;         // a .cpg file was there and read
    std::string text;          // its first line, blanks around it taken off, shown visibly
    bool has_mark = false;     // a code page mark stands for it
    std::uint8_t mark = 0;
    bool utf8 = false;         // it names UTF-8
};

// The encoding a .cpg file names ("UTF-8", "1252", "ANSI 1252", "CP1251",
// "ISO-8859-1", ...) and the mark for it, where one exists.
CodePageFile read_code_page_text(const std::string& contents);

// How the text of a table's records reads: through a one-byte code page, a
// double-byte one, as UTF-8, or, where nothing tells, as its bytes are.
struct TextEncoding {
    const CodePageTable* page = nullptr;
    unsigned double_byte = 0;  // 932, 936, 949 or 950: the double-byte page it reads by
    bool utf8 = false;  // a .cpg names UTF-8, or the text tells it
    bool told = false;  // nothing names a page: the text tells the one it reads by
};

// The characters of a one-byte code page, by its number; nullptr for none.
const CodePageTable* one_byte_table(unsigned code_page);

// The code page where it is a double-byte one these programs read (932, 936, 949, 950), else 0.
unsigned double_byte_page(unsigned code_page);

// The character the bytes at `at` make in the encoding's page, and how many
// bytes it takes (2 for a double-byte character, else 1): an ASCII byte is
// itself; `code` is 0 where the page makes nothing of the byte there, and
// for every byte from 0x80 up where no page is known.
std::size_t character_at(std::string_view bytes, std::size_t at, const TextEncoding& encoding, std::uint32_t& code);

// The language driver's code page where it names a one-byte one; else the one
// the .cpg names, or UTF-8.
TextEncoding text_encoding(std::uint8_t language_driver, const CodePageFile& code_page_file);

// The bytes as UTF-8 through the encoding's code page; a byte the page has
// no character for, and every byte where no page is known, stays as it is
// (for utf8_visible to show as text or as \xHH).
std::string decoded_text(std::string_view bytes, const TextEncoding& encoding);

// A language driver byte that readers know a code page for.
bool known_language_driver(std::uint8_t mark);

}  // namespace tabkit
