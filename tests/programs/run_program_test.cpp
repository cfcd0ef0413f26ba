// The harness itself: a program that hangs fails its test and is killed,
// instead of stalling the whole run.
#include <chrono>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "run_program.h"

namespace tabkit::test {
namespace {

RunResult hung_run;

TEST(RunProgram, HungProgramIsKilledAndFails)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NONFATAL_FAILURE(
        {
            RunOptions options;
            options.time_limit_seconds = 1;
            hung_run = run_program("/bin/sleep", {"30"}, "/", options);
        },
        "still running after 1 s, killed");
    EXPECT_EQ(hung_run.status, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// A program that stops reading its input does not block the feed of a pipe.
TEST(RunProgram, UnreadPipeInputDoesNotBlock)
{
    RunOptions options;
    options.input_kind = InputKind::pipe;
    options.input = std::string(1 << 20, 'x');  // far more than a pipe holds
    const RunResult run = run_program("/bin/true", {}, "/", options);
    EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace tabkit::test
