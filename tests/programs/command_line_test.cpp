// The two conventions every program keeps: a lone --help prints the usage text
// and a lone --version the name and version, both on standard output, status 0.
// Any other argument list goes the usual way.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "run_program.h"
#include "table_fixture.h"

namespace tabkit::test {
namespace {

struct ProgramCase {
    const char* label;
    std::string (*path)();
    std::string banner;
    std::string usage;
    std::string version;
};

const ProgramCase PROGRAMS[] = {
    {"tabmend", tabmend_path, MEND_BANNER, MEND_USAGE, "TABMEND v126\n"},
    {"tabglean", tabglean_path, GLEAN_BANNER, GLEAN_USAGE, "TABGLEAN v107\n"},
    {"tabcheck", tabcheck_path, CHECK_BANNER, CHECK_USAGE, "TABCHECK v100\n"},
    {"tabrescue", tabrescue_path, RESCUE_BANNER, RESCUE_USAGE, "TABRESCUE v100\n"},
};

class CommandLine : public ScratchTest, public ::testing::WithParamInterface<ProgramCase> {
protected:
    RunResult run(const std::vector<std::string>& arguments, const RunOptions& options = {})
    {
        return run_program(GetParam().path(), arguments, dir(), options);
    }
};

TEST_P(CommandLine, LoneHelpAndVersionGoToStandardOutput)
{
    const ProgramCase& c = GetParam();
    RunResult result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.usage);
    EXPECT_EQ(result.err, "");

    result = run({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.version);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir()));
}

TEST_P(CommandLine, LostHelpOrVersionIsAFailure)
{
    for (const char* option : {"--help", "--version"}) {
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(std::string(option) + (closed ? " to a closed output" : " to /dev/full"));
            RunOptions options;
            options.close_output = closed;
            options.output_device = closed ? "" : "/dev/full";
            const RunResult result = run({option}, options);
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, "Unable to write to standard output\n");
        }
    }
}

// Not alone, the options are names like any other.
TEST_P(CommandLine, OptionsAmongOtherArgumentsAreNames)
{
    const ProgramCase& c = GetParam();
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const RunResult result = run({option, "B", "3"});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.banner + "Unable to open -> " + option + ".DBF\n");
    }
    const RunResult result = run({"-help"});
    EXPECT_EQ(result.status, 2);
    const bool one_argument = std::string(c.label) == "tabcheck" || std::string(c.label) == "tabrescue";
    if (!one_argument) {
        EXPECT_EQ(result.err, c.banner + c.usage);  // one argument of three
    } else {
        EXPECT_EQ(result.err, c.banner + "Unable to open -> -help.DBF\n");
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir()));
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, ::testing::ValuesIn(PROGRAMS), LabelName{});

}  // namespace
}  // namespace tabkit::test
