// The characters of the one-byte code pages a language driver mark can name,
// or that text is told in, for the bytes from 0x80 up (below that they are
// ASCII in every one); and the byte pairs that make a character in each
// double-byte page, with the characters they make.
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

// Lead bytes run from 0x81 to 0xFE; bit t % 32 of trails[lead - 0x81][t / 32]
// is set where lead and trail t make a character (a user-defined one counts as none).
inline constexpr unsigned DOUBLE_BYTE_FIRST_LEAD = 0x81;
inline constexpr unsigned DOUBLE_BYTE_LEADS = 0xFE - 0x81 + 1;

struct DoubleBytePage {
    unsigned code_page;
    std::uint32_t trails[DOUBLE_BYTE_LEADS][8];
};

extern const DoubleBytePage DOUBLE_BYTE_PAGES[];
extern const std::size_t DOUBLE_BYTE_PAGE_COUNT;

// For each lead byte, the characters of the trails that `trails` marks, in
// the trails' order: those pairs alone make characters, so a row holds no gaps.
struct DoubleByteCharacters {
    unsigned code_page;
    const char16_t* rows[DOUBLE_BYTE_LEADS];
};

// In the order of DOUBLE_BYTE_PAGES, DOUBLE_BYTE_PAGE_COUNT of them.
extern const DoubleByteCharacters DOUBLE_BYTE_CHARACTERS[];

}  // namespace tabkit
