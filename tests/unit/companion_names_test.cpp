// The pure parts of the companion checks: the names of code page marks, the
// encodings a .cpg file names and the mark that stands for them, the names
// of the files expected beside a table.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "code_page.h"
#include "companion_codes.h"
#include "companion_files.h"
#include "companion_read.h"
#include "index_files.h"

namespace tabkit::test {
namespace {

// Checks how a table's code page is found and used, and how the files beside it are named. A mark
// byte or the text of a .cpg file leads to an encoding, and decoded_text turns a table's bytes
// into UTF-8 by it. The later tests derive memo and index names from the table's name and its
// version byte, then look up the codes for findings about such files. Names, bytes and lists are
// given in the code, so no test here needs a file on disk.
TEST(CodePage, MarksAreShownByTheirCodePage)
{
    EXPECT_EQ(code_page_name(0x00), "none, readers guess");
    EXPECT_EQ(code_page_name(0x01), "code page 437");
    EXPECT_EQ(code_page_name(0x03), "code page 1252");
    // Two marks may stand for one page, 0x03 and 0x57 here, so the name does not lead back to a
    // single mark.
    EXPECT_EQ(code_page_name(0x57), "code page 1252");
    EXPECT_EQ(code_page_name(0xC9), "code page 1251");
    EXPECT_EQ(code_page_name(0x04), "Macintosh Roman");
    EXPECT_EQ(code_page_name(0xEE), "");  // no mark
}

// The text of a .cpg file and what reading it must give.
struct CpgCase {
    const char* text;
    // The text as shown to the user: blanks and line ends around it are trimmed, and a control
    // byte is written out as an escape.
    const char* shown;
    // Kept apart from mark because 0 is a mark value of its own, the one shown as "none, readers
    // guess".
    bool has_mark;
    std::uint8_t mark;
};

TEST(CodePage, CpgTextsGiveTheMarkWritersPutForThem)
{
    // The page number is found behind prefixes such as "ANSI ", "cp" or "windows-", in either
    // case. Digits alone are not enough: "88591" gives no mark, and neither does "1252" with a
    // control byte behind it.
    for (const CpgCase& c : {CpgCase{"1252", "1252", true, 0x03}, CpgCase{"ANSI 1252\r\n", "ANSI 1252", true, 0x03},
                             CpgCase{"  cp1251 \n", "cp1251", true, 0xC9}, CpgCase{"CP866", "CP866", true, 0x65},
                             CpgCase{"windows-1250", "windows-1250", true, 0xC8}, CpgCase{"OEM 850", "OEM 850", true, 0x02},
                             CpgCase{"UTF-8", "UTF-8", false, 0}, CpgCase{"ISO-8859-1", "ISO-8859-1", false, 0},
                             CpgCase{"88591", "88591", false, 0}, CpgCase{"", "", false, 0},
                             CpgCase{"1252\x01", "1252\\x01", false, 0}}) {
        SCOPED_TRACE(c.text);
        const CodePageFile file = read_code_page_text(c.text);
        // Even an empty text counts as read; only has_mark tells that it names no page with a
        // mark.
        EXPECT_TRUE(file.read);
        EXPECT_EQ(file.text, c.shown);
        EXPECT_EQ(file.has_mark, c.has_mark);
        EXPECT_EQ(file.mark, c.mark);
    }
}

// Bytes of a table, the two sources that may name their encoding, and the text expected from them.
struct EncodingCase {
    const char* label;
    std::uint8_t language_driver;
    const char* code_page_file;  // nullptr: none beside the table
    const char* bytes;
    const char* text;  // as UTF-8
};

// The language driver first, then the .cpg; a byte a page has no character
// for, and every byte where no page is known, stays as it is.
TEST(CodePage, TextIsReadInTheTablesCodePage)
{
    for (const EncodingCase& c : {
             EncodingCase{"437", 0x01, nullptr, "\x80\xE1\xDB", "\u00C7\u00DF\u2588"},
             EncodingCase{"1252", 0x03, nullptr, "\x80 \xE9 \x81", "\u20AC \u00E9 \x81"},
             EncodingCase{"1252_another_mark", 0x57, nullptr, "\xE9", "\u00E9"},
             EncodingCase{"1251", 0xC9, nullptr, "\xCC\xE8\xF0", "\u041C\u0438\u0440"},
             EncodingCase{"866", 0x65, nullptr, "\x8C\xA8\xE0", "\u041C\u0438\u0440"},
             EncodingCase{"macintosh_roman", 0x04, nullptr, "\x8E", "\u00E9"},
             EncodingCase{"ascii_alike_in_all", 0x03, nullptr, "Abc 123\x01", "Abc 123\x01"},
             // The double-byte pages: a lead and its trail make a character, a
             // half-width katakana is a byte of its own; a lead with no trail
             // that makes one with it stays, and the trail is read as itself.
             EncodingCase{"932", 0x7B, nullptr, "\x82\xA0", "\u3042"},
             EncodingCase{"932_kanji_and_katakana", 0x13, nullptr, "\x93\x8C\x8B\x9E\xB6", "\u6771\u4EAC\uFF76"},
             EncodingCase{"936", 0x4D, nullptr, "\xB1\xB1\xBE\xA9", "\u5317\u4EAC"},
             EncodingCase{"949", 0x79, nullptr, "\xBC\xAD\xBF\xEF", "\uC11C\uC6B8"},
             EncodingCase{"950", 0x78, nullptr, "\xBB\x4F\xA5\x5F", "\u81FA\u5317"},
             EncodingCase{"936_lead_without_trail", 0x7A, nullptr, "\xB1 \xB1\xB1\xB1", "\xB1 \u5317\xB1"},
             EncodingCase{"936_code_page_file", 0x00, "936", "\xB1\xB1", "\u5317"},
             EncodingCase{"no_mark", 0x00, nullptr, "\xE9", "\xE9"},
             EncodingCase{"no_known_mark", 0xEE, "1251", "\xE9", "\xE9"},
             EncodingCase{"code_page_file", 0x00, "1251", "\xCC\xE8\xF0", "\u041C\u0438\u0440"},
             EncodingCase{"code_page_file_utf8", 0x00, "UTF-8", "\xC3\xA9", "\xC3\xA9"},
             EncodingCase{"driver_before_code_page_file", 0x03, "1251", "\xCC", "\u00CC"},
         }) {
        SCOPED_TRACE(c.label);
        CodePageFile file;
        if (c.code_page_file != nullptr) {
            file = read_code_page_text(c.code_page_file);
        }
        EXPECT_EQ(decoded_text(c.bytes, text_encoding(c.language_driver, file)), c.text);
    }
    EXPECT_TRUE(text_encoding(0x00, read_code_page_text("utf-8")).utf8);
    EXPECT_FALSE(text_encoding(0x00, read_code_page_text("1252")).utf8);
}

// Each double-byte row holds one character for each pair its lead's bits
// mark, no more and no fewer: else every character behind a gap is misread.
TEST(CodePage, EachDoubleBytePairHasItsCharacter)
{
    for (std::size_t page = 0; page < DOUBLE_BYTE_PAGE_COUNT; ++page) {
        ASSERT_EQ(DOUBLE_BYTE_CHARACTERS[page].code_page, DOUBLE_BYTE_PAGES[page].code_page);
        for (std::size_t lead = 0; lead < DOUBLE_BYTE_LEADS; ++lead) {
            std::size_t marked = 0;
            for (const std::uint32_t word : DOUBLE_BYTE_PAGES[page].trails[lead]) {
                marked += static_cast<std::size_t>(std::popcount(word));
            }
            EXPECT_EQ(std::char_traits<char16_t>::length(DOUBLE_BYTE_CHARACTERS[page].rows[lead]), marked)
                << DOUBLE_BYTE_PAGES[page].code_page << " lead " << lead + DOUBLE_BYTE_FIRST_LEAD;
        }
    }
}

// An extension in lower case gives a lower case one; "Dbf" in mixed case gives upper case. The dot
// in "OLD.DIR/DATA" belongs to the folder, so the extension is added behind DATA instead of
// replacing ".DIR/DATA".
TEST(CompanionNames, TakeTheCaseOfTheTablesExtension)
{
    EXPECT_EQ(companion_name("ORDERS.DBF", ".DBT"), "ORDERS.DBT");
    EXPECT_EQ(companion_name("orders.dbf", ".DBT"), "orders.dbt");
    EXPECT_EQ(companion_name("data/Orders.Dbf", ".CDX"), "data/Orders.CDX");
    EXPECT_EQ(companion_name("OLD.DIR/DATA", ".FPT"), "OLD.DIR/DATA.FPT");
}

// Where the version byte does not settle the kind of memo file, as with 0x00, the result is both
// names joined by "or": text for a message, not a name to open.
TEST(CompanionNames, TheMemoFileTheVersionByteCallsFor)
{
    EXPECT_EQ(expected_memo_name("T.DBF", 0x83), "T.DBT");
    EXPECT_EQ(expected_memo_name("T.DBF", 0x8B), "T.DBT");
    EXPECT_EQ(expected_memo_name("t.dbf", 0xF5), "t.fpt");
    EXPECT_EQ(expected_memo_name("T.DBF", 0x30), "T.FPT");
    EXPECT_EQ(expected_memo_name("T.DBF", 0x00), "T.DBT or T.FPT");
}

// Names and presence follow the same families: 0x30 asks for a CDX and an MDX beside it does not
// count, while 0x03 is content with either.
TEST(CompanionNames, TheStructuralIndexOfEachFamily)
{
    EXPECT_EQ(structural_index_names("T.DBF", 0xF5), "T.CDX");
    EXPECT_EQ(structural_index_names("T.DBF", 0x30), "T.CDX");
    EXPECT_EQ(structural_index_names("T.DBF", 0x8B), "T.MDX");
    EXPECT_EQ(structural_index_names("t.dbf", 0x03), "t.cdx or t.mdx");
    // The index is matched by its kind, here with an extension in another case than the table's.
    const std::vector<CompanionFile> cdx{{CompanionKind::cdx, "T.cdx"}};
    const std::vector<CompanionFile> mdx{{CompanionKind::mdx, "T.MDX"}};
    EXPECT_TRUE(structural_index_beside(cdx, 0x30));
    EXPECT_FALSE(structural_index_beside(mdx, 0x30));
    EXPECT_TRUE(structural_index_beside(mdx, 0x8B));
    EXPECT_TRUE(structural_index_beside(cdx, 0x03));
    EXPECT_TRUE(structural_index_beside(mdx, 0x03));
}

// The codes the JSON report gives the files beside a table: each kind its
// extension's letters in lower case.
TEST(CompanionCodes, EachKindHasItsExtension)
{
    EXPECT_STREQ(companion_kind_code(CompanionKind::dbt), "dbt");
    EXPECT_STREQ(companion_kind_code(CompanionKind::fpt), "fpt");
    EXPECT_STREQ(companion_kind_code(CompanionKind::cdx), "cdx");
    EXPECT_STREQ(companion_kind_code(CompanionKind::shx), "shx");
    EXPECT_STREQ(companion_kind_code(CompanionKind::prj), "prj");
}

}  // namespace
}  // namespace tabkit::test
