// The command line. tabmend and tabglean keep their old convention: a lone
// --help prints the usage text and a lone --version the version, and among
// other arguments either is a name. tabcheck and tabrescue read options as
// POSIX and GNU tools do; a table of their command lines, each row with the
// arguments, the terminal or none, the streams, the status and every file.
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
#include "undo_file.h"

namespace tabkit::test {
namespace {

// One program as the CommandLine tests need it: how to find it, the texts it is expected to print,
// and which of the two conventions it follows.
struct ProgramCase {
    const char* label;
    // A function and not a path, so the path is asked for when a test runs the program, not while
    // PROGRAMS is being filled.
    std::string (*path)();
    std::string banner;
    std::string usage;
    // Decides which half of OptionsAmongOtherArguments applies: true where an option counts
    // anywhere on the line, false where it is taken for a name among other arguments.
    bool takes_options;  // tabcheck and tabrescue
};

const ProgramCase PROGRAMS[] = {
    {"tabmend", tabmend_path, MEND_BANNER, MEND_USAGE, false},
    {"tabglean", tabglean_path, GLEAN_BANNER, GLEAN_USAGE, false},
    {"tabcheck", tabcheck_path, CHECK_BANNER, CHECK_USAGE, true},
    {"tabrescue", tabrescue_path, RESCUE_BANNER, RESCUE_USAGE, true},
};

// tabcheck and tabrescue have a help page of their own, longer in purpose than the usage text
// shown on a mistake; for the other two, --help gives the usage text itself.
std::string help_of(const ProgramCase& c)
{
    // Made a std::string because comparing a const char* with a literal would compare addresses
    // and not the text.
    const std::string label = c.label;
    return label == "tabcheck" ? check_help() : label == "tabrescue" ? rescue_help() : c.usage;
}

// Each test runs once for every entry of PROGRAMS, in a scratch folder with no tables in it. A
// test can therefore tell from an empty folder that the program made no file.
class CommandLine : public ScratchTest, public ::testing::WithParamInterface<ProgramCase> {
protected:
    // Runs the program under test inside the scratch folder, so names without a folder, such as
    // "B", are looked for there.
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
    // Compared whole and without the banner: asked-for help is the only thing printed, and
    // standard error stays empty.
    EXPECT_EQ(result.out, help_of(c));
    EXPECT_EQ(result.err, "");

    result = run({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, version_line(c.label));
    EXPECT_EQ(result.err, "");
    // Neither option may leave a file behind in the folder the program was started from.
    EXPECT_TRUE(std::filesystem::is_empty(dir()));
}

// Help that was asked for but could not be delivered has to fail, or a script would take lost
// output for success. Both options are tried with both ways of losing it, four runs for each
// program.
TEST_P(CommandLine, LostHelpOrVersionIsAFailure)
{
    for (const char* option : {"--help", "--version"}) {
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(std::string(option) + (closed ? " to a closed output" : " to /dev/full"));
            RunOptions options;
            options.close_output = closed;
            // Writes to /dev/full fail for want of space, often only when the buffer is flushed,
            // so the program has to check its output at the end as well. With a closed output no
            // device is named.
            options.output_device = closed ? "" : "/dev/full";
            const RunResult result = run({option}, options);
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, "Unable to write to standard output\n");
        }
    }
}

// tabmend and tabglean take the options among other arguments for names;
// tabcheck and tabrescue take them anywhere, and "-help" as -h and more.
TEST_P(CommandLine, OptionsAmongOtherArguments)
{
    const ProgramCase& c = GetParam();
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        // Three arguments are what tabmend and tabglean expect, so the count is right for them and
        // the option reaches the place of the first table's name.
        const RunResult result = run({option, "B", "3"});
        if (c.takes_options) {
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.out, std::string(option) == "--help" ? help_of(c) : version_line(c.label));
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.out, "");
            // The option was taken for a name and given the extension: --help is looked for as
            // --help.DBF. The message stands behind the banner, with nothing on standard output.
            EXPECT_EQ(result.err, c.banner + "Unable to open -> " + option + ".DBF\n");
        }
    }
    // One argument alone, and not exactly --help, so the older convention has no special meaning
    // for it and answers with the usage text.
    const RunResult result = run({"-help"});
    if (c.takes_options) {
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, help_of(c));
    } else {
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.banner + c.usage);  // one argument of three
    }
    // Checked after all three runs, those that failed included: a name that cannot be opened must
    // not lead to a new file.
    EXPECT_TRUE(std::filesystem::is_empty(dir()));
}

// Three tests for four programs make twelve runs.
INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, ::testing::ValuesIn(PROGRAMS), LabelName{});

// ---- tabcheck's and tabrescue's command lines, row by row ----------------------

enum class Tool { tabcheck, tabrescue };

// Where a row runs: the expected texts of some hold POSIX command lines or a
// terminal, and "/?" asks for help on Windows only.
enum class Host { any, posix, windows };

// One command line and all that is expected of it. The rows are filled by position, so the order
// of the fields matters: the first six are written out in each row, and those behind have
// defaults. A row that sets a later one, as `rescued`, has to spell out the terminal, input and
// screen before it.
struct Row {
    const char* label;
    Tool tool;
    std::vector<std::string> arguments;
    int status;
    // Holds only what reaches the stream outside the terminal. Where the terminal takes standard
    // output or standard error, that text is expected in `screen` and the stream's own field is
    // empty.
    std::string out;
    std::string err;
    Terminal terminal = Terminal::none;
    std::string input = "";        // typed, or on standard input
    std::string screen = "";       // what the terminal showed
    bool rescued = false;          // C.DBF rescued, with its undo file beside it
    Host host = Host::any;
};

// Every row starts from these: a sound table, the same with a count of 0, a
// sound one whose extension is lower-case, and a table named like an option.
const std::map<std::string, Bytes>& scene()
{
    // Built at the first call and shared by the rows that follow, hence const; a test that expects
    // something else changes a copy. In C.DBF and --yes.DBF only the byte at offset 4 differs from
    // the sound table, where the 2 of the record count becomes 0.
    static const std::map<std::string, Bytes> files{
        {"S.DBF", people_table()},
        {"C.DBF", with_byte(people_table(), 4, 0)},
        {"low.dbf", people_table()},
        {"--yes.DBF", with_byte(people_table(), 4, 0)},
    };
    return files;
}

// The undo file of the count's rescue: the 4 bytes at offset 4 as they were and are.
Bytes count_undo_file()
{
    UndoRecord record{174, 174, {Change{4, {0, 0, 0, 0}, {2, 0, 0, 0}, "", {}}}};
    record.sums = FileSums{fnv1a_64(with_byte(people_table(), 4, 0)), fnv1a_64(people_table())};
    return encode_undo(record);
}

// Each row starts with a scratch folder of its own, into which the test writes the scene.
class CommandLineRows : public ScratchTest, public ::testing::WithParamInterface<Row> {
protected:
    // The folder as it is now, name by name. Being a map, it does not depend on the order in which
    // the system lists the files, and a file too many shows as clearly as one missing or changed.
    std::map<std::string, Bytes> files()
    {
        std::map<std::string, Bytes> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir())) {
            found[entry.path().filename().string()] = read(entry.path().filename().string());
        }
        return found;
    }
};

TEST_P(CommandLineRows, StreamsStatusAndFiles)
{
    const Row& row = GetParam();
    // Rows with a terminal are left out here even if they are not marked posix, so a new terminal
    // row needs no mark of its own.
    if (runs_windows_programs() && (row.host == Host::posix || row.terminal != Terminal::none)) {
        GTEST_SKIP() << "the expected texts hold POSIX command lines or a POSIX terminal";
    }
    if (!runs_windows_programs() && row.host == Host::windows) {
        GTEST_SKIP() << "\"/?\" asks for help on Windows only";
    }
    // Written anew for each row, since a rescue changes C.DBF and adds a file beside it.
    for (const auto& [name, bytes] : scene()) {
        write(name, bytes);
    }
    RunOptions options;
    // Set for rows without a terminal too, where it arrives on standard input: the last rescue row
    // gives "y" that way and must still get no question.
    options.input = row.input;
    options.terminal = row.terminal;

    const RunResult run =
        run_program(row.tool == Tool::tabcheck ? tabcheck_path() : tabrescue_path(), row.arguments, dir(), options);

    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, row.err);
    // Empty for rows without a terminal. For the others it holds the streams joined as a person
    // sees them, so it also fixes the order in which they were written.
    EXPECT_EQ(run.screen, row.screen);
    // A copy of the scene, which stays as it is unless the row says rescued. Dry runs, refused
    // command lines and a question answered with no are thereby held to changing nothing at all.
    std::map<std::string, Bytes> expected = scene();
    if (row.rescued) {
        // The rescue has to give back the sound table byte for byte, as the count was the only
        // difference.
        expected["C.DBF"] = people_table();
        expected["C.DBF.undo"] = count_undo_file();
    }
    EXPECT_FILES_EQ(files(), expected);
}

const std::string OPEN_NONE = "Unable to open -> NONE.DBF\n  No such file or directory\n";
// C.DBF's line where tabcheck checks several tables.
const std::string COUNT_ZERO_LINE =
    "C.DBF: not sound: record count wrong; rescue: tabrescue C.DBF\n";
// The plan's page behind its first line, which a terminal shows before the warning.
const std::string PLAN_BEHIND_FIRST_LINE = COUNT_ZERO_PLAN.substr(std::string("\tReading table ....\n").size());

// On a terminal both streams share one screen. The banner and the warning come from standard
// error, the reading line and the plan from standard output, and the warning has to appear between
// the plan page's first line and its remainder.
std::string on_terminal_before_question()
{
    return RESCUE_BANNER + "\tReading table ....\n" + COUNT_ZERO_WARNING + PLAN_BEHIND_FIRST_LINE;
}

// Status 0 means sound or an answered request for help or version, 1 a table that is not sound, 2
// a command line refused or a table that could not be read. For several tables the highest counts:
// "S NONE C" has 0, 2 and 1 and ends with 2, and the tables behind the unreadable one are still
// checked. Help wins over an unknown option beside it. Refused options are named in the message as
// they were typed, --show=2 with its value.
INSTANTIATE_TEST_SUITE_P(
    CheckLines, CommandLineRows,
    ::testing::Values(
        Row{"no_table", Tool::tabcheck, {}, 2, "", CHECK_BANNER + CHECK_USAGE},
        Row{"short_help", Tool::tabcheck, {"-h"}, 0, check_help(), ""},
        Row{"help_after_a_table", Tool::tabcheck, {"S", "--help"}, 0, check_help(), ""},
        Row{"help_beside_an_unknown_option", Tool::tabcheck, {"--frob", "-h"}, 0, check_help(), ""},
        Row{"slash_question_asks_for_help", Tool::tabcheck, {"S", "/?"}, 0, check_help(), "", Terminal::none, "", "",
            false, Host::windows},
        Row{"version_after_a_table", Tool::tabcheck, {"S", "--version"}, 0, version_line("tabcheck"), ""},
        Row{"one_table", Tool::tabcheck, {"S"}, 0, sound_check_page("S.DBF"), CHECK_BANNER},
        Row{"a_line_for_each_table", Tool::tabcheck, {"S", "C"}, 1,
            "S.DBF: sound\n" + COUNT_ZERO_LINE + "2 tables: 1 sound, 1 not sound, 0 unreadable or not tables\n",
            CHECK_BANNER, Terminal::none, "", "", false, Host::posix},
        Row{"the_worst_status_whatever_the_order", Tool::tabcheck, {"C", "S"}, 1,
            COUNT_ZERO_LINE + "S.DBF: sound\n2 tables: 1 sound, 1 not sound, 0 unreadable or not tables\n",
            CHECK_BANNER, Terminal::none, "", "", false, Host::posix},
        Row{"a_table_that_cannot_be_opened_is_a_line_of_its_own", Tool::tabcheck, {"S", "NONE", "C"}, 2,
            "S.DBF: sound\nNONE.DBF: unreadable: Unable to open: No such file or directory\n" + COUNT_ZERO_LINE +
                "3 tables: 1 sound, 1 not sound, 1 unreadable or not tables\n",
            CHECK_BANNER, Terminal::none, "", "", false, Host::posix},
        Row{"several_sound_tables", Tool::tabcheck, {"S", "low"}, 0,
            std::string("S.DBF: sound\n") + (runs_windows_programs() ? "low.DBF" : "low.dbf") +
                ": sound\n2 tables: 2 sound, 0 not sound, 0 unreadable or not tables\n",
            CHECK_BANNER},
        Row{"lower_case_extension", Tool::tabcheck, {"low"}, 0,
            sound_check_page(runs_windows_programs() ? "low.DBF" : "low.dbf"), CHECK_BANNER},
        Row{"double_dash_ends_the_options", Tool::tabcheck, {"--", "--yes"}, 1,
            count_zero_check_page("--yes.DBF", "./--yes.DBF"), CHECK_BANNER + COUNT_ZERO_WARNING, Terminal::none,
            "", "", false, Host::posix},
        Row{"unknown_long_option", Tool::tabcheck, {"S", "--frob"}, 2, "",
            CHECK_BANNER + "Unknown option -> --frob\n" + CHECK_USAGE},
        Row{"unknown_short_option", Tool::tabcheck, {"-x", "S"}, 2, "",
            CHECK_BANNER + "Unknown option -> -x\n" + CHECK_USAGE},
        Row{"missing_table", Tool::tabcheck, {"NONE"}, 2, "", CHECK_BANNER + OPEN_NONE},
        // One line per table has no room for records.
        Row{"show_with_brief", Tool::tabcheck, {"-q", "--show=2", "C"}, 2, "",
            "Records are shown on one table's page or with --json, not with -> --show=2\n" +
                CHECK_USAGE},
        Row{"show_with_two_tables", Tool::tabcheck, {"C", "S", "--show"}, 2, "",
            CHECK_BANNER + "Records are shown on one table's page or with --json, not with -> --show\n" +
                CHECK_USAGE},
        Row{"show_with_a_folder", Tool::tabcheck, {"--show", "1", "."}, 2, "",
            CHECK_BANNER + "Records are shown on one table's page or with --json, not with -> --show\n" +
                CHECK_USAGE}),
    LabelName{});

INSTANTIATE_TEST_SUITE_P(
    RescueLines, CommandLineRows,
    ::testing::Values(
        Row{"no_table", Tool::tabrescue, {}, 2, "", RESCUE_BANNER + RESCUE_USAGE},
        Row{"short_help", Tool::tabrescue, {"-h"}, 0, rescue_help(), ""},
        Row{"help_after_a_table_and_yes", Tool::tabrescue, {"C", "--yes", "--help"}, 0, rescue_help(), ""},
        Row{"slash_question_asks_for_help", Tool::tabrescue, {"/?"}, 0, rescue_help(), "", Terminal::none, "", "",
            false, Host::windows},
        Row{"version_after_a_table", Tool::tabrescue, {"C", "--version"}, 0, version_line("tabrescue"), ""},
        Row{"dry_run_after_the_table", Tool::tabrescue, {"C", "--dry-run"}, 1, COUNT_ZERO_PLAN + DRY_RUN_END,
            RESCUE_BANNER + COUNT_ZERO_WARNING},
        Row{"short_dry_run", Tool::tabrescue, {"-n", "C"}, 1, COUNT_ZERO_PLAN + DRY_RUN_END,
            RESCUE_BANNER + COUNT_ZERO_WARNING},
        Row{"yes_after_the_table", Tool::tabrescue, {"C", "--yes"}, 0,
            COUNT_ZERO_PLAN + count_zero_rescued("C.DBF", "C.DBF"), RESCUE_BANNER + COUNT_ZERO_WARNING,
            Terminal::none, "", "", true},
        Row{"short_yes", Tool::tabrescue, {"-y", "C"}, 0, COUNT_ZERO_PLAN + count_zero_rescued("C.DBF", "C.DBF"),
            RESCUE_BANNER + COUNT_ZERO_WARNING, Terminal::none, "", "", true},
        Row{"grouped_yes_and_dry_run", Tool::tabrescue, {"-yn", "C"}, 2, "",
            RESCUE_BANNER + "Options that exclude each other -> -y -n\n" + RESCUE_USAGE},
        Row{"yes_and_dry_run", Tool::tabrescue, {"--yes", "C", "--dry-run"}, 2, "",
            RESCUE_BANNER + "Options that exclude each other -> --yes --dry-run\n" + RESCUE_USAGE},
        Row{"undo_and_yes", Tool::tabrescue, {"--undo", "-y", "C"}, 2, "",
            RESCUE_BANNER + "Options that exclude each other -> --undo -y\n" + RESCUE_USAGE},
        // Two names are a table and its sound table where it fits; three are three tables.
        Row{"three_names_are_three_tables", Tool::tabrescue, {"--dry-run", "C", "S", "zero512.dbf"}, 2,
            "C.DBF: not sound: record count wrong; dry run: 1 change\n"
            "S.DBF: sound\n"
            "zero512.dbf: unreadable: Unable to open: No such file or directory\n"
            "3 tables: 1 sound, 1 not sound, 1 unreadable or not tables\n",
            RESCUE_BANNER},
        // As "C S" does: the sound table's header, with the count the records give.
        Row{"sound_table_by_option_for_one_table", Tool::tabrescue, {"--sound", "S", "-n", "C"}, 1,
            "\tReading table ....\n\n\t        verdict: not sound\n\n\tRescue plan ....\n"
            "\t  at 0: the header block of S.DBF (129 bytes):\n"
            "\t\trecord count 0 -> 2: 2 whole records behind the header\n" +
                PEOPLE_FIRST_RECORD + DRY_RUN_END,
            RESCUE_BANNER + COUNT_ZERO_WARNING},
        Row{"sound_option_without_its_file", Tool::tabrescue, {"C", "--sound"}, 2, "",
            RESCUE_BANNER + "Option without its value -> --sound\n" + RESCUE_USAGE},
        Row{"two_sound_tables", Tool::tabrescue, {"--sound=S", "C", "--sound", "low"}, 2, "",
            RESCUE_BANNER + "Too many names -> low\n" + RESCUE_USAGE},
        Row{"undo_and_sound", Tool::tabrescue, {"--undo", "C", "--sound", "S"}, 2, "",
            RESCUE_BANNER + "Options that exclude each other -> --undo --sound\n" + RESCUE_USAGE},
        // A memo file made anew is a choice about one table.
        Row{"new_memo_for_a_folder", Tool::tabrescue, {"--new-memo", "."}, 2, "",
            RESCUE_BANNER + "--new-memo takes a table, not a folder -> .\n" + RESCUE_USAGE},
        Row{"new_memo_for_a_table_and_a_folder", Tool::tabrescue, {"--new-memo", "C", "."}, 2, "",
            RESCUE_BANNER + "Too many names for --new-memo -> .\n" + RESCUE_USAGE},
        // Two names are two tables to take back, as two to rescue are.
        Row{"undo_takes_each_name", Tool::tabrescue, {"--undo", "C", "S"}, 0,
            "C.DBF: no undo file, nothing to take back\nS.DBF: no undo file, nothing to take back\n"
            "2 tables: 0 taken back, 2 without an undo file, 0 left alone\n",
            RESCUE_BANNER},
        Row{"unknown_option", Tool::tabrescue, {"C", "--frob"}, 2, "",
            RESCUE_BANNER + "Unknown option -> --frob\n" + RESCUE_USAGE},
        Row{"table_named_like_an_option", Tool::tabrescue, {"-n", "--", "--yes"}, 1, COUNT_ZERO_PLAN + DRY_RUN_END,
            RESCUE_BANNER + COUNT_ZERO_WARNING},
        Row{"lower_case_extension", Tool::tabrescue, {"-n", "low"}, 0,
            "\tReading table ....\n\n\t        verdict: sound\n\tNothing to rescue.\n", RESCUE_BANNER},
        Row{"missing_table", Tool::tabrescue, {"--yes", "NONE"}, 2, "", RESCUE_BANNER + OPEN_NONE},
        // A pipe behind standard output: the question still reaches the person.
        Row{"asks_on_standard_error", Tool::tabrescue, {"C"}, 0,
            COUNT_ZERO_PLAN + count_zero_rescued("C.DBF", "C.DBF"), "", Terminal::input_and_error, "y\n",
            RESCUE_BANNER + COUNT_ZERO_WARNING + APPLY_QUESTION, true},
        Row{"answered_no", Tool::tabrescue, {"C"}, 1, "", "", Terminal::all, "n\n",
            on_terminal_before_question() + APPLY_QUESTION + ANSWERED_NO_END},
        Row{"answered_yes", Tool::tabrescue, {"C"}, 0, "", "", Terminal::all, "y\n",
            on_terminal_before_question() + APPLY_QUESTION + count_zero_rescued("C.DBF", "C.DBF"), true},
        // Where the question could not be seen, the typed "y" is no answer.
        Row{"no_question_where_standard_error_is_no_terminal", Tool::tabrescue, {"C"}, 1, "",
            RESCUE_BANNER + COUNT_ZERO_WARNING, Terminal::input_and_output, "y\n",
            COUNT_ZERO_PLAN + NO_TERMINAL_END},
        Row{"no_question_where_standard_input_is_no_terminal", Tool::tabrescue, {"C"}, 1,
            COUNT_ZERO_PLAN + NO_TERMINAL_END, RESCUE_BANNER + COUNT_ZERO_WARNING, Terminal::none, "y\n"}),
    LabelName{});

}  // namespace
}  // namespace tabkit::test
