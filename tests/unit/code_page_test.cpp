// The code page marks of byte 29 as three lists agree on them: the marks
// readers know, the page each names, and the mark written for a page. A mark
// in one list and not the other makes tabcheck call a sound table's byte
// damaged, or tabrescue write a byte no reader decodes.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "code_page.h"

namespace tabkit {
namespace {

// Every byte that names a code page (or a Macintosh one) is one readers
// know, and every byte readers know names one, but for 0 (none: readers
// guess) and 0xF0 (UTF-8, which names no page).
TEST(CodePageMarks, TheKnownMarksAreTheNamedOnes)
{
    for (unsigned byte = 1; byte < 256; ++byte) {
        const auto mark = static_cast<std::uint8_t>(byte);
        SCOPED_TRACE("mark " + std::to_string(byte));
        if (mark == 0xF0) {
            EXPECT_TRUE(known_language_driver(mark));
            EXPECT_EQ(code_page_name(mark), "");
            continue;
        }
        EXPECT_EQ(known_language_driver(mark), !code_page_name(mark).empty());
    }
    EXPECT_TRUE(known_language_driver(0x00));
}

// The mark written for a page is one readers know, and it names that page;
// a page no mark is written for has none.
TEST(CodePageMarks, TheMarkWrittenForAPageNamesIt)
{
    for (const unsigned page : {437U, 850U, 852U, 860U, 861U, 863U, 865U, 866U, 737U, 857U, 874U, 932U, 936U,
                                949U, 950U, 1250U, 1251U, 1252U, 1253U, 1254U, 1255U, 1256U}) {
        SCOPED_TRACE("page " + std::to_string(page));
        std::uint8_t mark = 0;
        ASSERT_TRUE(mark_of_code_page(page, mark));
        EXPECT_TRUE(known_language_driver(mark));
        EXPECT_EQ(code_page_of_mark(mark), page);
        EXPECT_EQ(code_page_name(mark), "code page " + std::to_string(page));
    }
    for (const unsigned page : {0U, 1257U, 28591U, 65001U}) {
        std::uint8_t mark = 0x55;
        EXPECT_FALSE(mark_of_code_page(page, mark)) << page;
        EXPECT_EQ(mark, 0x55) << page;
    }
    EXPECT_EQ(code_page_of_mark(0x04), 0U);  // Macintosh Roman: named apart
}

}  // namespace
}  // namespace tabkit
