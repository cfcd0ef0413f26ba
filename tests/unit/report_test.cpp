// The frame's reports as text: a warning built from a format keeps every byte
// of a long text, where a fixed buffer would cut it.
#include <cerrno>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "fitted_lines.h"
#include "report.h"

namespace tabkit {
namespace {

TEST(Warn, BuildsATextOfAnyLength)
{
    for (const std::size_t length : {std::size_t{0}, std::size_t{255}, std::size_t{256}, std::size_t{5000}}) {
        SCOPED_TRACE(length);
        const std::string long_name(length, 'n');
        ::testing::internal::CaptureStderr();
        warn("WARNING - %s ends after %u fields", long_name.c_str(), 7U);
        // Fitted to the terminal: a word wider than the line keeps a line of its own.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "WARNING - " + long_name + (length > 60 ? "\n          " : " ") + "ends after 7 fields\n");
    }
}

// The system's reason, or the ways out, on a line of its own behind the report.
TEST(ReportWithDetail, PutsTheDetailOnALineOfItsOwn)
{
    for (const auto& [error, reason] : {std::pair<int, std::string>{EACCES, "Permission denied"},
                                        {ENOENT, "No such file or directory"},
                                        {EROFS, "Read-only file system"}}) {
        EXPECT_EQ(reason_text(error), reason);
        ::testing::internal::CaptureStderr();
        report_with_detail("Unable to open -> ", "my table.dbf", reason_text(error));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unable to open -> my table.dbf\n  " + reason + "\n");
    }
    EXPECT_EQ(reason_text(0), "");
    ::testing::internal::CaptureStderr();
    report_with_detail("Unable to read header length from -> ", "T.DBF", "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unable to read header length from -> T.DBF\n");
}

// Plan lines break at spaces to fit 80 columns, tabs counted to the next
// multiple of 8 and a UTF-8 character as one column.
TEST(FittedLines, BreaksAtSpacesWithinTheWidth)
{
    struct Case {
        std::string text, first, rest;
        std::size_t width;
        std::string lines;
    };
    const Case cases[] = {
        {"short enough", "\t\t", "\t\t", 80, "\t\tshort enough\n"},
        {"aaaa bbbb cccc", "\t", "\t", 17, "\taaaa bbbb\n\tcccc\n"},  // 8 + 9 columns fit, 8 + 14 do not
        {"aaaa bbbb", "\t", "\t", 16, "\taaaa\n\tbbbb\n"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9 b", "", "", 5, "\xC3\xA9\xC3\xA9\xC3\xA9 b\n"},  // 3 characters, not 6 bytes
        {"a unbreakable-long-word z", "> ", "  ", 10, "> a\n  unbreakable-long-word\n  z\n"},
        {"two  spaces kept", "", "", 80, "two  spaces kept\n"},
        {"", "\t", "\t", 80, "\t\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fitted_lines(c.text, c.first, c.rest, c.width), c.lines);
    }
}

}  // namespace
}  // namespace tabkit
