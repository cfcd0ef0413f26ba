// The frame's reports as text: a warning built from a format keeps every byte
// of a long text, where a fixed buffer would cut it.
#include <cerrno>
#include <string>
#include <utility>

#include <gtest/gtest.h>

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
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "WARNING - " + long_name + " ends after 7 fields\n");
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

}  // namespace
}  // namespace tabkit
