// The characters of the one-byte code pages a language driver mark can name,
// for the bytes from 0x80 up (below that they are ASCII in every one).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tabkit {

struct CodePageTable {
    unsigned code_page;      // 0 for the Macintosh pages, named apart
    const char* name;        // their name as code_page_name gives it, else nullptr
    std::uint16_t upper[128];  // the character of byte 0x80 + i; 0 where the page has none
};

extern const CodePageTable CODE_PAGE_TABLES[];
extern const std::size_t CODE_PAGE_TABLE_COUNT;

}  // namespace tabkit
