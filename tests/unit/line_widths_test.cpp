// The tests' own check of line widths: it must catch a wide line on any
// stream, and let a line be wide only by a name no line could hold.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "line_widths.h"

namespace tabkit::test {
namespace {

TEST(LineWidths, CatchesWideLinesAndLetsLongNamesBe)
{
    const std::string eighty(80, 'x');
    EXPECT_EQ(line_columns("\tab"), 10U);  // a tab to the next multiple of 8
    EXPECT_EQ(line_columns("\xD0\x9F\xD1\x80"), 2U);  // a UTF-8 character one column
    EXPECT_TRUE(wide_lines(eighty + "\n\t" + std::string(40, 'y') + " " + std::string(31, 'y') + "\n", {}).empty());

    const std::vector<WideLine> wide =
        wide_lines("ok\n" + eighty + " z\n\t" + std::string(40, 'y') + " " + std::string(32, 'y') + "\n", {});
    ASSERT_EQ(wide.size(), 2U);
    EXPECT_EQ(wide[0].number, 2U);
    EXPECT_EQ(wide[0].columns, 82U);
    EXPECT_EQ(wide[1].number, 3U);
    EXPECT_EQ(wide[1].columns, 81U);

    // A name of the run longer than an 8.3 name counts as one: the text around it must fit.
    const std::string name = "a folder with a long name/ORDERS.DBF";
    const std::string text = "WARNING - No memo file beside the table: " + name + " is missing";
    EXPECT_TRUE(wide_lines(text + "\n", {name}).empty());
    EXPECT_EQ(wide_lines(text + " and most readers refuse to open the table\n", {name}).size(), 1U);
    EXPECT_EQ(wide_lines(text + "\n", {}).size(), 1U);
    // A word alone on its line, wider than the line: kept whole, as the programs keep it.
    EXPECT_TRUE(wide_lines("\t" + std::string(100, 'w') + "\n", {}).empty());
    // A carriage return starts the line anew, as a progress line is redrawn.
    EXPECT_TRUE(wide_lines(std::string(60, 'p') + "\r" + std::string(60, 'q') + "\n", {}).empty());
}

}  // namespace
}  // namespace tabkit::test
