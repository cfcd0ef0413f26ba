/*
 * Turns language driver marks and .cpg encoding names into code pages, and table bytes into UTF-8
 * through those pages. MARKS leads from a mark to its page, while the smaller WRITTEN_MARKS leads
 * back from a page number to the one mark to write. A .cpg file's contents go through
 * read_code_page_text first; text_encoding then weighs the result against the table's own mark and
 * picks a one-byte page, a double-byte page or neither. decoded_text walks the bytes with that
 * choice, character_at finding each character and its length. Nothing here keeps state between
 * calls beyond constant tables.
 */
#include "code_page.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "code_page_telling.h"
#include "visible_text.h"

namespace tabkit {

namespace {

// A row has either a page number and a null name, or the number 0 and a name. Lookups rely on
// this: the name is read only where the number is 0, or after a null test.
struct MarkPage {
    std::uint8_t mark;
    unsigned code_page;  // 0: named apart
    const char* name;
};

// The marks readers know (dbfread's table, with those some writers add), each
// with its code page.
constexpr MarkPage MARKS[] = {
    {0x01, 437, nullptr},  {0x02, 850, nullptr},  {0x03, 1252, nullptr}, {0x04, 0, "Macintosh Roman"},
    {0x08, 865, nullptr},  {0x09, 437, nullptr},  {0x0A, 850, nullptr},  {0x0B, 437, nullptr},
    {0x0D, 437, nullptr},  {0x0E, 850, nullptr},  {0x0F, 437, nullptr},  {0x10, 850, nullptr},
    {0x11, 437, nullptr},  {0x12, 850, nullptr},  {0x13, 932, nullptr},  {0x14, 850, nullptr},
    {0x15, 437, nullptr},  {0x16, 850, nullptr},  {0x17, 865, nullptr},  {0x18, 437, nullptr},
    {0x19, 437, nullptr},  {0x1A, 850, nullptr},  {0x1B, 437, nullptr},  {0x1C, 863, nullptr},
    {0x1D, 850, nullptr},  {0x1F, 852, nullptr},  {0x22, 852, nullptr},  {0x23, 852, nullptr},
    {0x24, 860, nullptr},  {0x25, 850, nullptr},  {0x26, 866, nullptr},  {0x37, 850, nullptr},
    {0x40, 852, nullptr},  {0x4D, 936, nullptr},  {0x4E, 949, nullptr},  {0x4F, 950, nullptr},
    {0x50, 874, nullptr},  {0x57, 1252, nullptr}, {0x58, 1252, nullptr}, {0x59, 1252, nullptr},
    {0x64, 852, nullptr},  {0x65, 866, nullptr},  {0x66, 865, nullptr},  {0x67, 861, nullptr},
    {0x68, 895, nullptr},  {0x69, 620, nullptr},  {0x6A, 737, nullptr},  {0x6B, 857, nullptr},
    {0x6C, 863, nullptr},  {0x78, 950, nullptr},  {0x79, 949, nullptr},  {0x7A, 936, nullptr},
    {0x7B, 932, nullptr},  {0x7C, 874, nullptr},  {0x7D, 1255, nullptr}, {0x7E, 1256, nullptr},
    {0x86, 737, nullptr},  {0x87, 852, nullptr},  {0x88, 857, nullptr},  {0x96, 0, "Macintosh Cyrillic"},
    {0x97, 0, "Macintosh Central European"},      {0x98, 0, "Macintosh Greek"},
    {0xC8, 1250, nullptr}, {0xC9, 1251, nullptr}, {0xCA, 1254, nullptr}, {0xCB, 1253, nullptr},
    {0xCC, 1257, nullptr},
};

// The mark written for a code page: the one of the Windows and DOS family
// that most writers put there, among those readers decode.
constexpr std::pair<unsigned, std::uint8_t> WRITTEN_MARKS[] = {
    {437, 0x01}, {850, 0x02},  {1252, 0x03}, {852, 0x64},  {866, 0x65},  {865, 0x66},  {861, 0x67},
    {737, 0x6A}, {857, 0x6B},  {863, 0x1C},  {860, 0x24},  {950, 0x78},  {949, 0x79},  {936, 0x7A},
    {932, 0x7B}, {874, 0x7C},  {1255, 0x7D}, {1256, 0x7E}, {1250, 0xC8}, {1251, 0xC9}, {1254, 0xCA},
    {1253, 0xCB},
};

// Contents without a line break count as one line, since substr then takes everything. A line of
// blanks alone, or an empty first line, gives an empty string.
std::string first_line_trimmed(const std::string& contents)
{
    std::string line = contents.substr(0, contents.find_first_of("\r\n"));
    const auto first = line.find_first_not_of(" \t");
    const auto last = line.find_last_not_of(" \t");
    line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    return line;
}

// The limit of five digits keeps the later atoi far from overflow.
bool all_digits(const std::string& text)
{
    return !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
}

// Goes from mark to MARKS row to character table. Gives null for an unknown mark and for a page
// that has no one-byte table, so callers must test the result.
const CodePageTable* one_byte_page(std::uint8_t mark)
{
    for (const MarkPage& known : MARKS) {
        if (known.mark != mark) {
            continue;
        }
        for (std::size_t i = 0; i < CODE_PAGE_TABLE_COUNT; ++i) {
            const CodePageTable& table = CODE_PAGE_TABLES[i];
            // Several tables may carry the number 0, so those are told apart by name: 0x04 has to
            // reach the table named "Macintosh Roman", not just the first with a 0.
            if (known.code_page != 0 ? table.code_page == known.code_page
                                     : table.name != nullptr && std::string_view(table.name) == known.name) {
                return &table;
            }
        }
    }
    return nullptr;
}

// Writes one to three bytes; there is no four-byte form, so the code must stay below 0x10000. For
// example 0xE9 gives 0xC3 0xA9, and 0x20AC gives 0xE2 0x82 0xAC.
void append_utf8(std::uint32_t code, std::string& text)
{
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
        return;
    }
    if (code < 0x800) {
        text.push_back(static_cast<char>(0xC0U | (code >> 6U)));
    } else {
        text.push_back(static_cast<char>(0xE0U | (code >> 12U)));
        text.push_back(static_cast<char>(0x80U | ((code >> 6U) & 0x3FU)));
    }
    text.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
}

}  // namespace

TextEncoding text_encoding(std::uint8_t language_driver, const CodePageFile& code_page_file)
{
    TextEncoding encoding;
    encoding.page = one_byte_page(language_driver);
    encoding.double_byte = double_byte_page(code_page_of_mark(language_driver));
    // The table's own mark wins: the .cpg file is consulted only where the mark is 0. A mark that
    // is set but unknown leaves the encoding without a page.
    if (encoding.page == nullptr && encoding.double_byte == 0 && language_driver == 0 && code_page_file.read) {
        // A page no mark stands for (ISO-8859-1, KOI8-R) reads by its name.
        unsigned named = 0;
        if (code_page_file.has_mark) {
            encoding.page = one_byte_page(code_page_file.mark);
            encoding.double_byte = double_byte_page(code_page_of_mark(code_page_file.mark));
        } else if (code_page_of_name(code_page_file.text, named)) {
            encoding.page = one_byte_table(named);
            encoding.double_byte = double_byte_page(named);
        }
        encoding.utf8 = code_page_file.utf8;
    }
    return encoding;
}

// Gives the page number back when it has double-byte tables, else 0, so the result serves both as
// a test and as the key character_at searches by.
unsigned double_byte_page(unsigned code_page)
{
    for (std::size_t i = 0; i < DOUBLE_BYTE_PAGE_COUNT; ++i) {
        if (DOUBLE_BYTE_PAGES[i].code_page == code_page && code_page != 0) {
            return code_page;
        }
    }
    return 0;
}

// `at` must lie inside `bytes`. Gives the number of bytes used, 1 or 2, so a caller's loop moves
// on even over bytes that cannot be decoded; for those, code is 0.
std::size_t character_at(std::string_view bytes, std::size_t at, const TextEncoding& encoding, std::uint32_t& code)
{
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    code = byte < 0x80 ? byte : 0;
    if (byte < 0x80) {
        return 1;
    }
    if (encoding.page != nullptr) {
        code = encoding.page->upper[byte - 0x80];
        return 1;
    }
    if (encoding.double_byte == 932 && byte >= 0xA1 && byte <= 0xDF) {
        // For example 0xB1 gives 0xFF61 + 0x10 = 0xFF71. Answering before the lead byte lookup
        // keeps such a byte from taking the next one with it.
        code = 0xFF61 + (byte - 0xA1U);  // a half-width katakana, a byte of its own
        return 1;
    }
    std::size_t page = 0;
    while (page < DOUBLE_BYTE_PAGE_COUNT && DOUBLE_BYTE_PAGES[page].code_page != encoding.double_byte) {
        ++page;
    }
    // Without a double-byte page, outside the lead range, or with a lead as the last byte, the
    // byte stands alone with code 0. The size test also guards the read of bytes[at + 1] below.
    if (page == DOUBLE_BYTE_PAGE_COUNT || byte < DOUBLE_BYTE_FIRST_LEAD ||
        byte >= DOUBLE_BYTE_FIRST_LEAD + DOUBLE_BYTE_LEADS || at + 1 >= bytes.size()) {
        return 1;
    }
    const std::uint32_t* words = DOUBLE_BYTE_PAGES[page].trails[byte - DOUBLE_BYTE_FIRST_LEAD];
    const auto trail = static_cast<std::uint8_t>(bytes[at + 1]);
    // One bit per trail value, 32 to a word: trail 0x41 is 65, so word 2, bit 1. Its place is then
    // bit 0 of word 2 plus all the bits set in words 0 and 1.
    const unsigned word = trail / 32U;
    const unsigned bit = trail % 32U;
    // An unmarked trail is not consumed; the next call reads it as a character of its own.
    if (((words[word] >> bit) & 1U) == 0) {
        return 1;
    }
    // The row holds the characters of the marked trails only: this one's place is the count of those below it.
    std::size_t place = static_cast<std::size_t>(std::popcount(words[word] & ((std::uint32_t{1} << bit) - 1U)));
    for (unsigned w = 0; w < word; ++w) {
        place += static_cast<std::size_t>(std::popcount(words[w]));
    }
    code = DOUBLE_BYTE_CHARACTERS[page].rows[byte - DOUBLE_BYTE_FIRST_LEAD][place];
    return 2;
}

std::string decoded_text(std::string_view bytes, const TextEncoding& encoding)
{
    // With no page the bytes pass unchanged, which also suits text that a .cpg file declares to be
    // UTF-8.
    if (encoding.page == nullptr && encoding.double_byte == 0) {
        return std::string(bytes);
    }
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint32_t code = 0;
        const std::size_t length = character_at(bytes, at, encoding, code);
        // An undecodable byte is copied raw, so the result may not be valid UTF-8. A real 0x00
        // byte also has code 0 and comes out as itself.
        if (code == 0) {
            text.push_back(bytes[at]);
        } else {
            append_utf8(code, text);
        }
        at += length;
    }
    return text;
}

// The test against 0 matters because the Macintosh tables carry that number; without it a lookup
// of 0 would give one of them.
const CodePageTable* one_byte_table(unsigned code_page)
{
    for (std::size_t i = 0; i < CODE_PAGE_TABLE_COUNT; ++i) {
        if (CODE_PAGE_TABLES[i].code_page == code_page && code_page != 0) {
            return &CODE_PAGE_TABLES[i];
        }
    }
    return nullptr;
}

// Not the exact reverse of code_page_of_mark: 0x1F, 0x22 and 0x64 all read as 852, but 852 gives
// 0x64. Where it returns false, `mark` is left untouched.
bool mark_of_code_page(unsigned code_page, std::uint8_t& mark)
{
    for (const auto& [page, written] : WRITTEN_MARKS) {
        if (page == code_page) {
            mark = written;
            return true;
        }
    }
    return false;
}

// 0 means either an unknown mark or a Macintosh page, which has only a name; code_page_name tells
// the two apart.
unsigned code_page_of_mark(std::uint8_t mark)
{
    for (const MarkPage& known : MARKS) {
        if (known.mark == mark) {
            return known.code_page;
        }
    }
    return 0;
}

std::string code_page_name(std::uint8_t mark)
{
    // Mark 0 has no row in MARKS, so without this test it would get the empty name of an unknown
    // mark.
    if (mark == 0) {
        return "none, readers guess";
    }
    for (const MarkPage& known : MARKS) {
        if (known.mark == mark) {
            return known.name != nullptr ? std::string(known.name) : "code page " + std::to_string(known.code_page);
        }
    }
    return "";
}

// "ANSI 1252" becomes "1252" and gets mark 0x03. "ISO-8859-1" matches no prefix and is not all
// digits, so it gets no mark, but its text stays for text_encoding to look up by name.
CodePageFile read_code_page_text(const std::string& contents)
{
    CodePageFile file;
    file.read = true;
    const std::string line = first_line_trimmed(contents);
    file.text = visible(line);
    std::string word;
    for (const char c : line) {
        // Only ASCII letters are raised, whatever the locale; other bytes are compared as they
        // are.
        word.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
    file.utf8 = word == "UTF-8" || word == "UTF8";
    // The number behind the prefixes writers put before it.
    for (const char* prefix : {"ANSI ", "OEM ", "CP", "WINDOWS-", "IBM"}) {
        const std::string p(prefix);
        // The prefix comes off only when nothing but digits follows, so a name that merely begins
        // with "CP" stays whole.
        if (word.compare(0, p.size(), p) == 0 && all_digits(word.substr(p.size()))) {
            word = word.substr(p.size());
            break;
        }
    }
    if (all_digits(word)) {
        file.has_mark = mark_of_code_page(static_cast<unsigned>(std::atoi(word.c_str())), file.mark);
    }
    return file;
}

// Holds the marks of MARKS plus 0x00 and 0xF0. The two lists are separate, so a mark added to one
// has to be added to the other.
bool known_language_driver(std::uint8_t mark)
{
    // The code page marks readers know.
    static constexpr std::uint8_t KNOWN[] = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x08, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13,
        0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1F, 0x22, 0x23, 0x24, 0x25, 0x26,
        0x37, 0x40, 0x4D, 0x4E, 0x4F, 0x50, 0x57, 0x58, 0x59, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A,
        0x6B, 0x6C, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x86, 0x87, 0x88, 0x96, 0x97, 0x98, 0xC8,
        0xC9, 0xCA, 0xCB, 0xCC,
        0xF0};  // UTF-8, as python3-dbf reads it (dbfread guesses, as for 0)
    return std::find(std::begin(KNOWN), std::end(KNOWN), mark) != std::end(KNOWN);
}

}  // namespace tabkit
