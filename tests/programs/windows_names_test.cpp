// Names that Windows takes for the same file although they are spelt apart:
// another case, the short (8.3) form. tabglean must refuse each as its output,
// as it refuses the same name, a link or another spelling everywhere.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "run_program.h"
#include "table_fixture.h"

namespace tabkit::test {
namespace {

// The short form that wine gives the file's long name, or "" when it has none.
std::string short_name(const std::filesystem::path& path)
{
#ifdef TABKIT_WINE
    const std::string command = "WINEPREFIX='" + std::string(std::getenv("TABKIT_WINE_PREFIX")) +
                                "' WINEDEBUG=-all '" TABKIT_WINE "' winepath -s '" +
                                path.string() + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "";
    }
    std::string text;
    char buffer[512];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, got);
    }
    pclose(pipe);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    const auto cut = text.find_last_of("/\\");
    return cut == std::string::npos ? text : text.substr(cut + 1);
#else
    (void)path;
    return "";
#endif
}

struct NameCase {
    const char* label;
    std::string bad_file;  // the one table in the directory
    std::string bad_argument;
    std::string output_argument;  // empty: the short form of the bad file's name
    std::string shown;            // the output name as the report quotes it; empty: as given
};

class WindowsSameFile : public ScratchTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(WindowsSameFile, OutputIsRefused)
{
    if (!runs_windows_programs()) {
        GTEST_SKIP() << "names are case-blind and have short forms on Windows only";
    }
    const NameCase& c = GetParam();
    const Bytes bad = people_with_wrecked_intro();
    write(c.bad_file, bad);
    std::string output = c.output_argument;
    if (output.empty()) {
        output = short_name(path(c.bad_file));
        ASSERT_NE(output, "") << "wine gave no short name";
        ASSERT_NE(output, c.bad_file);
    }

    const RunResult run = run_program(tabglean_path(), {c.bad_argument, output, "3", "/?"}, dir());

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, GLEAN_BANNER + "Unable to use bad file as output file -> " +
                           (c.shown.empty() ? output : c.shown) + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read(c.bad_file), bad);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()),
                            std::filesystem::directory_iterator()),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WindowsSameFile,
    ::testing::Values(
        NameCase{"lower_case_output", "ORDERS.DBF", "ORDERS", "orders.dbf", ""},
        NameCase{"lower_case_output_default_extension", "ORDERS.DBF", "ORDERS", "orders",
                 "orders.DBF"},
        NameCase{"lower_case_bad_argument", "ORDERS.DBF", "orders", "ORDERS", "ORDERS.DBF"},
        NameCase{"mixed_case_file", "Orders.Dbf", "ORDERS.DBF", "oRDERS.dBF", ""},
        NameCase{"short_name", "ORDERS_OF_1990.DBF", "ORDERS_OF_1990", "", ""},
        NameCase{"short_name_with_dot_inside", "ORDERS.OF.1990.DBF", "ORDERS.OF.1990.DBF", "", ""}),
    LabelName{});

}  // namespace
}  // namespace tabkit::test
