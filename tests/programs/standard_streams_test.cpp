// All three programs with a standard stream closed or failing: each run is set
// beside a normal run of the same command on the same tables. The tables must
// end byte for byte alike; a closed standard input reads as ended, a closed
// standard error loses its lines, and a standard output that cannot be written
// turns the run into a fatal one, after the same work on the tables.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "run_program.h"
#include "table_fixture.h"

namespace tabkit::test {
namespace {

namespace fs = std::filesystem;

const std::string OUTPUT_FAILED = "Unable to write to standard output\n";

enum class Program { tabmend, tabglean, tabcheck };

struct Command {
    const char* label;
    Program program;
    std::vector<std::string> arguments;  // run with an empty standard input
    int status;                          // of the normal run
    // The normal run's standard error behind the banner; none where the wording
    // is tabcheck's own, which its tests check.
    std::optional<std::string> warnings;
    const char* written;  // the line tabmend adds once the header is in place, or ""
};

struct StreamSetup {
    const char* label;
    bool close_input;
    bool close_output;
    bool close_error;
    const char* output_device;
};

const Command COMMANDS[] = {
    {"mend_count_too_low", Program::tabmend, {"CUSTOMER", "CUSTSND", "5"}, 0,
     "WARNING - Number of records may be set too low\n",
     "The header was written to -> CUSTOMER.DBF\n"},
    {"mend_fatal", Program::tabmend, {"CUSTOMER", "TINY", "?"}, 2,
     "Unable to read header length from -> TINY.DBF\n", ""},
    {"glean_asking", Program::tabglean, {"ORDERS", "OUT", "3"}, 0, "", ""},
    {"glean_paging", Program::tabglean, {"ORDERS", "OUT", "2"}, 0,
     "Hit RETURN for more fields", ""},
    // A listing of 300 lines fills the stream's buffer: writes fail long before the end.
    {"glean_long_listing", Program::tabglean, {"WIDE", "OUT", "4", "/?"}, 0, page_prompts(15), ""},
    {"glean_fatal", Program::tabglean, {"DIR", "OUT", "3"}, 2,
     "Unable to read field info from -> DIR.DBF\n", ""},
    {"check_sound", Program::tabcheck, {"CUSTSND"}, 0, "", ""},
    {"check_not_sound", Program::tabcheck, {"CUSTOMER"}, 1, std::nullopt, ""},
    {"check_fatal", Program::tabcheck, {"DIR"}, 2, std::nullopt, ""},
    // A table it cannot read between two it can: the run goes on to the last.
    {"check_several", Program::tabcheck, {"CUSTSND", "DIR", "CUSTOMER"}, 2, std::nullopt, ""},
};

const StreamSetup SETUPS[] = {
    {"input_closed", true, false, false, ""},
    {"error_closed", false, false, true, ""},
    {"output_closed", false, true, false, ""},
    {"output_full", false, false, false, "/dev/full"},
    {"all_closed", true, true, true, ""},
};

const std::string& banner(Program program)
{
    switch (program) {
    case Program::tabmend: return MEND_BANNER;
    case Program::tabglean: return GLEAN_BANNER;
    case Program::tabcheck: break;
    }
    return CHECK_BANNER;
}

std::string program_path(Program program)
{
    switch (program) {
    case Program::tabmend: return tabmend_path();
    case Program::tabglean: return tabglean_path();
    case Program::tabcheck: break;
    }
    return tabcheck_path();
}

class SampleTables : public ScratchTest {
protected:
    // The shipped samples, a table of 300 fields whose intro is gone, a good
    // file too short to hold a header, and a directory where a table is expected.
    void lay_out(const std::string& name)
    {
        const fs::path where = path(name);
        fs::create_directory(where);
        for (const char* table : {"CUSTOMER.DBF", "CUSTSND.DBF", "ORDERS.DBF"}) {
            fs::copy_file(sample_path(table), where / table);
        }
        Bytes wide(32, 0xEE);
        for (unsigned i = 1; i <= 300; ++i) {
            wide = wide + slot3(std::string("F").append(std::to_string(i)), 'N', 1);
        }
        write(name + "/WIDE.DBF", wide + Bytes{0x0D} + Bytes(301, ' '));
        write(name + "/TINY.DBF", Bytes(15, 3));
        fs::create_directory(where / "DIR.DBF");
    }

    std::map<std::string, Bytes> tables(const std::string& name)
    {
        std::map<std::string, Bytes> files;
        for (const auto& entry : fs::directory_iterator(path(name))) {
            if (entry.is_regular_file()) {
                files[entry.path().filename().string()] = read(name + "/" + entry.path().filename().string());
            }
        }
        return files;
    }
};

class StandardStreams : public SampleTables,
                        public ::testing::WithParamInterface<std::tuple<Command, StreamSetup>> {};

TEST_P(StandardStreams, SameTablesAsANormalRun)
{
    const auto& [command, setup] = GetParam();
    if (runs_windows_programs() && (setup.close_input || setup.close_output || setup.close_error ||
                                    !std::string(setup.output_device).empty())) {
        GTEST_SKIP() << "closed descriptors and /dev/full are POSIX's: wine hands a Windows program "
                        "handles of its own in their place";
    }
    lay_out("normal");
    lay_out("run");
    const RunResult normal = run_program(program_path(command.program), command.arguments, path("normal"));
    ASSERT_EQ(normal.status, command.status) << normal.err;
    ASSERT_NE(normal.out, "");  // every command has something to lose on standard output
    if (command.warnings) {
        ASSERT_EQ(normal.err, banner(command.program) + *command.warnings);
    }

    RunOptions options;
    options.close_input = setup.close_input;
    options.close_output = setup.close_output;
    options.close_error = setup.close_error;
    options.output_device = setup.output_device;
    const RunResult run = run_program(program_path(command.program), command.arguments, path("run"), options);

    EXPECT_FILES_EQ(tables("run"), tables("normal"));
    const bool output_fails = setup.close_output || !std::string(setup.output_device).empty();
    EXPECT_EQ(run.status, output_fails ? 2 : normal.status);
    EXPECT_EQ(run.out, output_fails ? "" : normal.out);
    std::string err = normal.err;
    if (output_fails) {
        err += OUTPUT_FAILED + (normal.status == 0 ? command.written : "");
    }
    EXPECT_EQ(run.err, setup.close_error ? "" : err);
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<Command, StreamSetup>>& info)
{
    return std::string(std::get<0>(info.param).label) + "_" + std::get<1>(info.param).label;
}

INSTANTIATE_TEST_SUITE_P(Runs, StandardStreams,
                         ::testing::Combine(::testing::ValuesIn(COMMANDS), ::testing::ValuesIn(SETUPS)),
                         case_name);

// The closed standard error of the first report: before, the bad file was
// opened on descriptor 2 and the warning landed at its offset 0.
TEST_F(SampleTables, ClosedErrorKeepsTheWarningOutOfTheTable)
{
    lay_out("run");
    const Bytes customer = read("run/CUSTOMER.DBF");
    const Bytes sound = read("run/CUSTSND.DBF");
    RunOptions options;
    options.close_error = true;

    const RunResult run = run_program(tabmend_path(), {"CUSTOMER", "CUSTSND", "5"}, path("run"), options);

    EXPECT_EQ(run.status, 0);
    // The sound header with a count of 5, then every record as it was.
    const std::size_t header_size = sound[8] + 256U * sound[9];
    ASSERT_EQ(header_size, 225U);
    Bytes expected = Bytes(sound.begin(), sound.begin() + 225) + Bytes(customer.begin() + 225, customer.end());
    expected[4] = 5;
    EXPECT_BYTES_EQ(read("run/CUSTOMER.DBF"), expected);
    EXPECT_BYTES_EQ(read("run/CUSTSND.DBF"), sound);
}

}  // namespace
}  // namespace tabkit::test
