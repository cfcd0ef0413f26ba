// The command line of the programs that take options, read into options and
// operands: one row per way of writing it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command_options.h"
#include "table_fixture.h"

namespace tabkit {
namespace {

// Runs read_arguments over rows of command lines and compares the options, operands and flags it
// returns with those the row expects. Each row's words become an argv of the shape main receives,
// with the program's name in front and a null pointer behind. The first suite reads against
// options without values and covers order, grouping, help, version and unknown words. The second
// reads against a table where one option takes a value, and covers where that value comes from.
// Both suites name their rows by the label field. An option whose letter is '\0' can be given by
// its long name only.
constexpr OptionSpec OPTIONS[] = {{'y', "yes", 1}, {'n', "dry-run", 2}, {'\0', "undo", 3}};

// One command line and what must come back from it. The rows fill the fields by position, so a
// field added or moved here shifts the meaning of every row below.
struct ArgumentsCase {
    const char* label;
    std::vector<std::string> words;  // behind the program's name
    // True makes "/?" a request for help; false leaves it an operand, since it may be a path where
    // the slash separates folders.
    bool slash_help;
    std::vector<int> options;
    // The options as typed, in step with the codes in options. A group is taken apart: "-yn" gives
    // codes 1 and 2, spelled "-y" and "-n".
    std::vector<std::string> spelled;
    std::vector<std::string> operands;
    bool help;
    bool version;
    // The first word or letter that is no option, empty where there is none. Of "--frob T --nope"
    // only "--frob" is kept, and T is still read as an operand.
    std::string unknown;
};

class ReadArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ReadArguments, TakesOptionsAndOperandsApart)
{
    const ArgumentsCase& c = GetParam();
    // The name in argv[0] must not turn up among the operands, which no row lists.
    std::vector<std::string> texts{"program"};
    texts.insert(texts.end(), c.words.begin(), c.words.end());
    // The pointers lead into the strings of texts, so texts must be complete before this loop: a
    // later insertion could move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    // The null pointer ends argv as it does for main, but is not counted: the count passed below
    // is that of texts.
    argv.push_back(nullptr);

    const CommandArguments read = read_arguments(static_cast<int>(texts.size()), argv.data(), OPTIONS, c.slash_help);

    EXPECT_EQ(read.options, c.options);
    EXPECT_EQ(read.spelled, c.spelled);
    EXPECT_EQ(read.operands, c.operands);
    EXPECT_EQ(read.help, c.help);
    EXPECT_EQ(read.version, c.version);
    EXPECT_EQ(read.unknown, c.unknown);
}

// GoogleTest takes the result as part of the test's name, so labels must be unique and hold only
// letters, digits and underscores.
std::string label_of(const ::testing::TestParamInfo<ArgumentsCase>& info)
{
    return info.param.label;
}

// An unknown letter does not end its group: "-undo" by one dash reports "-u", goes on to accept
// the n as "-n", and leaves "-u" standing as the first unknown when d and o follow.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadArguments,
    ::testing::Values(
        ArgumentsCase{"nothing", {}, false, {}, {}, {}, false, false, ""},
        ArgumentsCase{"operands_only", {"T", "S"}, false, {}, {}, {"T", "S"}, false, false, ""},
        ArgumentsCase{"option_first", {"--yes", "T"}, false, {1}, {"--yes"}, {"T"}, false, false, ""},
        ArgumentsCase{"option_after_the_operand", {"T", "--dry-run"}, false, {2}, {"--dry-run"}, {"T"}, false,
                      false, ""},
        ArgumentsCase{"short_options", {"-y", "T", "-n"}, false, {1, 2}, {"-y", "-n"}, {"T"}, false, false, ""},
        ArgumentsCase{"grouped_short_options", {"-yn", "T"}, false, {1, 2}, {"-y", "-n"}, {"T"}, false, false, ""},
        ArgumentsCase{"long_only_option", {"--undo", "T"}, false, {3}, {"--undo"}, {"T"}, false, false, ""},
        ArgumentsCase{"help_anywhere", {"T", "--help"}, false, {}, {}, {"T"}, true, false, ""},
        ArgumentsCase{"short_help_in_a_group", {"-yh"}, false, {1}, {"-y"}, {}, true, false, ""},
        ArgumentsCase{"version", {"--version", "T"}, false, {}, {}, {"T"}, false, true, ""},
        ArgumentsCase{"double_dash_ends_the_options", {"-n", "--", "--yes", "-h"}, false, {2}, {"-n"},
                      {"--yes", "-h"}, false, false, ""},
        ArgumentsCase{"a_second_double_dash_is_an_operand", {"--", "--"}, false, {}, {}, {"--"}, false, false, ""},
        ArgumentsCase{"dash_alone_is_an_operand", {"-"}, false, {}, {}, {"-"}, false, false, ""},
        ArgumentsCase{"unknown_long_option", {"--frob", "T", "--nope"}, false, {}, {}, {"T"}, false, false, "--frob"},
        ArgumentsCase{"no_abbreviations", {"--dry", "T"}, false, {}, {}, {"T"}, false, false, "--dry"},
        ArgumentsCase{"no_values", {"--yes=1"}, false, {}, {}, {}, false, false, "--yes=1"},
        ArgumentsCase{"unknown_short_option_in_a_group", {"-yx"}, false, {1}, {"-y"}, {}, false, false, "-x"},
        ArgumentsCase{"long_option_by_one_dash", {"-undo"}, false, {2}, {"-n"}, {}, false, false, "-u"},
        ArgumentsCase{"slash_question_on_windows", {"T", "/?"}, true, {}, {}, {"T"}, true, false, ""},
        ArgumentsCase{"slash_question_elsewhere", {"T", "/?"}, false, {}, {}, {"T", "/?"}, false, false, ""},
        ArgumentsCase{"slash_question_past_double_dash", {"--", "/?"}, true, {}, {}, {"/?"}, false, false, ""}),
    label_of);

}  // namespace
}  // namespace tabkit

namespace tabkit {
namespace {

// ---- options that take a value ------------------------------------------------------

constexpr OptionSpec VALUED[] = {{'y', "yes", 1}, {'s', "sound", 4, false, true}};

// A row for options that may carry a value. The last two fields have defaults, so a row without an
// error can end at its operands.
struct ValueCase {
    const char* label;
    std::vector<std::string> words;
    std::vector<int> options;
    // One entry for each option read, empty for an option that takes no value, so that both lists
    // share an index: "-ysS" gives codes 1 and 4 with values "" and "S".
    std::vector<std::string> values;
    std::vector<std::string> operands;
    // The option left without a value at the end of the line. It is then absent from options: "T
    // --sound" gives no code, only "--sound" here.
    std::string missing_value = {};
    std::string unknown = {};
};

class ReadValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ReadValues, TakesTheValueFromTheWordOrTheNextArgument)
{
    const ValueCase& c = GetParam();
    std::vector<std::string> texts{"program"};
    texts.insert(texts.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    // The same reader with the other table; help by "/?" stays off, as no row here uses it.
    const CommandArguments read = read_arguments(static_cast<int>(texts.size()), argv.data(), VALUED, false);

    EXPECT_EQ(read.options, c.options);
    EXPECT_EQ(read.values, c.values);
    EXPECT_EQ(read.operands, c.operands);
    EXPECT_EQ(read.missing_value, c.missing_value);
    EXPECT_EQ(read.unknown, c.unknown);
}

// A value joined to its option wins over the next argument, so "-sS T" keeps T as an operand.
// "--sound=" has nothing joined and takes S from the next word, while "--yes=1" is unknown as a
// whole.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadValues,
    ::testing::Values(
        ValueCase{"next_argument", {"--sound", "S", "T"}, {4}, {"S"}, {"T"}},
        ValueCase{"behind_an_equals_sign", {"T", "--sound=S"}, {4}, {"S"}, {"T"}},
        ValueCase{"short_and_joined", {"-sS", "T"}, {4}, {"S"}, {"T"}},
        ValueCase{"short_then_the_next", {"-s", "S", "T"}, {4}, {"S"}, {"T"}},
        ValueCase{"grouped_behind_another", {"-ysS", "T"}, {1, 4}, {"", "S"}, {"T"}},
        // The word behind is the value, whatever it looks like, as GNU tools take it.
        ValueCase{"a_value_that_looks_like_an_option", {"--sound", "-x.dbf", "T"}, {4}, {"-x.dbf"}, {"T"}},
        ValueCase{"empty_behind_the_equals_sign_takes_the_next", {"--sound=", "S"}, {4}, {"S"}, {}},
        ValueCase{"none_left", {"T", "--sound"}, {}, {}, {"T"}, "--sound"},
        ValueCase{"a_value_for_an_option_that_takes_none", {"--yes=1", "T"}, {}, {}, {"T"}, "", "--yes=1"}),
    test::LabelName{});

}  // namespace
}  // namespace tabkit
