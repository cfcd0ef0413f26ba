// Names that Windows takes for the same file although they are spelt apart:
// another case, the short (8.3) form. tabglean must refuse each as its output,
// as it refuses the same name, a link or another spelling everywhere. And
// names in any script: each program opens them and prints them as they are
// (UTF-8), on Linux and under wine alike.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "program_pages.h"
#include "run_program.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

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

// ---- names in any script --------------------------------------------------------

struct ScriptName {
    const char* label;
    std::string stem;    // the table's name without ".DBF"
    std::string output;  // tabglean's output, without ".DBF"
};

class NamesInAnyScript : public ScratchTest, public ::testing::WithParamInterface<ScriptName> {};

// A name as the commands write it: quoted for the shell of the host.
std::string command_word(const std::string& name)
{
    return runs_windows_programs() ? "\"" + name + "\"" : "'" + name + "'";
}

TEST_P(NamesInAnyScript, OpenAndPrintAsTheyAre)
{
    const ScriptName& n = GetParam();
    const std::string table = n.stem + ".DBF";
    const std::string output = n.output + ".DBF";

    write(table, people_table());
    RunResult run = run_program(tabcheck_path(), {n.stem}, dir());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, CHECK_BANNER);
    EXPECT_EQ(run.out, sound_check_page(table));

    write(table, with_byte(people_table(), 4, 0));
    run = run_program(tabrescue_path(), {"--yes", n.stem}, dir());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, RESCUE_BANNER + COUNT_ZERO_WARNING);
    EXPECT_EQ(run.out, COUNT_ZERO_PLAN + count_zero_rescued(table, command_word(table)));
    EXPECT_BYTES_EQ(read(table), people_table());
    run = run_program(tabrescue_path(), {"--undo", n.stem}, dir());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "\tRestoring table ....\n\tRestored " + table + " as it was before the rescue\n");
    EXPECT_BYTES_EQ(read(table), with_byte(people_table(), 4, 0));
    EXPECT_FALSE(exists(table + ".undo"));

    write(table, people_with_wrecked_intro());
    run = run_program(tabglean_path(), {n.stem, n.output, "3", "/?"}, dir());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, GLEAN_BANNER);
    EXPECT_EQ(run.out, GLEAN_START + people_listing() + glean_summary(output, "dBASE III", 129, 3, 22));
    EXPECT_BYTES_EQ(read(output), header_only3(people_slots()));

    run = run_program(tabmend_path(), {n.stem, n.output, "?"}, dir());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, MEND_BANNER);
    EXPECT_EQ(run.out,
              "\tReading clean header ....\n\tSetting record count ....\n\tWriting clean header .... \n"
              "\n\tFixed file name: " + table +
                  "\n\t           type: dBASE III/IV\n\t           size: 174\n\t    header size: 129"
                  "\n\t    record size: 22\n\t   # of records: 2\n\t       estimate: 2\n");
    EXPECT_BYTES_EQ(read(table), with_bytes(people_table(), 1, Bytes{89, 12, 25}));
}

// The memo file beside such a table is found too.
TEST_P(NamesInAnyScript, FindTheMemoFileBeside)
{
    const ScriptName& n = GetParam();
    write(n.stem + ".DBF", memo_table(0x83));
    write(n.stem + ".DBT", dbt_iii());
    const RunResult run = run_program(tabcheck_path(), {n.stem}, dir());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, CHECK_BANNER);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, NamesInAnyScript,
    ::testing::Values(ScriptName{"cyrillic", "Привет", "Выход"},
                      ScriptName{"accented", "café crème", "résumé"},
                      ScriptName{"cjk", "表格", "出力"}),
    LabelName{});

}  // namespace
}  // namespace tabkit::test
