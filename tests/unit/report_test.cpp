// The frame's reports as text: a warning built from a format keeps every byte
// of a long text, where a fixed buffer would cut it.
#include <string>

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

}  // namespace
}  // namespace tabkit
