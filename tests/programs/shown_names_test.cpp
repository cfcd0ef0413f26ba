// A table whose name holds control bytes (an escape sequence, CR, BS, BEL and
// a line feed) on every path of tabcheck and tabrescue: each name shown as
// \xHH, each command quoting it as $'...' so that its paste names the file,
// and no byte of the name reaching the terminal raw.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "program_pages.h"
#include "run_program.h"
#include "shop_fixture.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

// The stem of every file of a case: NAME.DBF, NAME.DBT, NAME.DBF.undo.
const std::string STEM = "N\x1B[31m\r\b\a\nX";
// As the pages show it, and as the commands write it, with the rest of the word.
const std::string SHOWN = "N\\x1B[31m\\x0D\\x08\\x07\\x0AX";
std::string quoted(const std::string& rest)
{
    return "$'N\\033[31m\\015\\010\\007\\012X" + rest + "'";
}
// A plain stem as long as the shown one, so that lines are filled alike.
const std::string PLAIN = "Nppppppppppppppppppppppppx";

// Every form of the stem put back as the plain stem: where nothing else
// differs, the run with it prints what the run with the plain stem prints.
std::string with_plain_stem(std::string text)
{
    const std::string open = quoted("").substr(0, quoted("").size() - 1);
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        const std::size_t end = text.find('\'', at + open.size());
        text.replace(at, end + 1 - at, PLAIN + text.substr(at + open.size(), end - at - open.size()));
    }
    for (std::size_t at = text.find(SHOWN); at != std::string::npos; at = text.find(SHOWN, at)) {
        text.replace(at, SHOWN.size(), PLAIN);
    }
    return text;
}

// The text with its line breaks and indents as single blanks: a quoted
// name is longer than the plain stem, so lines fitted to the terminal break
// elsewhere around it.
std::string unfitted(const std::string& text)
{
    std::string words;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\n';
        if (!blank) {
            words.push_back(c);
        } else if (!words.empty() && words.back() != ' ') {
            words.push_back(' ');
        }
    }
    return words;
}

// Any byte below 0x20 but tab and line feed, and DEL.
bool holds_control_byte(const std::string& text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

enum class Program { tabcheck, tabrescue };

struct NameCase {
    const char* label;
    std::map<std::string, Bytes> files;  // by what follows the stem
    std::vector<std::string> before;     // a tabrescue run first (its arguments), or none
    Program program;
    std::vector<std::string> arguments;  // "@" followed by the rest of a name stands for the stem
};

class ShownNames : public ScratchTest, public ::testing::WithParamInterface<NameCase> {
protected:
    std::vector<std::string> named(const std::vector<std::string>& arguments, const std::string& stem) const
    {
        std::vector<std::string> out;
        for (const std::string& argument : arguments) {
            out.push_back(!argument.empty() && argument[0] == '@' ? stem + argument.substr(1) : argument);
        }
        return out;
    }

    RunResult run_in(const std::string& folder, const std::string& stem)
    {
        const NameCase& c = GetParam();
        std::filesystem::create_directory(path(folder));
        for (const auto& [rest, bytes] : c.files) {
            write(folder + "/" + stem + rest, bytes);
        }
        const std::string where = path(folder).string();
        if (!c.before.empty()) {
            EXPECT_EQ(run_program(tabrescue_path(), named(c.before, stem), where).status, 0);
        }
        return run_program(c.program == Program::tabcheck ? tabcheck_path() : tabrescue_path(),
                           named(c.arguments, stem), where);
    }
};

TEST_P(ShownNames, ShowEveryNameVisiblyAndQuoteItForThePaste)
{
    if (runs_windows_programs()) {
        GTEST_SKIP() << "Windows names hold no control byte";
    }
    const RunResult plain = run_in("plain", PLAIN);
    const RunResult named = run_in("named", STEM);

    EXPECT_EQ(named.status, plain.status);
    EXPECT_FALSE(holds_control_byte(named.out)) << named.out;
    EXPECT_FALSE(holds_control_byte(named.err)) << named.err;
    if ((plain.out + plain.err).find(PLAIN) != std::string::npos) {
        EXPECT_NE((named.out + named.err).find(SHOWN), std::string::npos) << named.out << named.err;
    }
    EXPECT_EQ(unfitted(with_plain_stem(named.out)), unfitted(plain.out));
    EXPECT_EQ(unfitted(with_plain_stem(named.err)), unfitted(plain.err));
}

const Bytes COUNT_ZERO = with_byte(people_table(), 4, 0);
// dBASE III memo fields and no memo file beside.
const Bytes MEMO_TABLE = memo_table(0x83);

INSTANTIATE_TEST_SUITE_P(
    Paths, ShownNames,
    ::testing::Values(
        NameCase{"check_page", {{".DBF", COUNT_ZERO}}, {}, Program::tabcheck, {"@"}},
        NameCase{"check_records_shown", {{".DBF", COUNT_ZERO}}, {}, Program::tabcheck, {"--show", "@"}},
        NameCase{"check_memo_file_missing", {{".DBF", MEMO_TABLE}}, {}, Program::tabcheck, {"@"}},
        NameCase{"check_memo_file_cut", {{".DBF", MEMO_TABLE}, {".DBT", Bytes(0)}}, {}, Program::tabcheck,
                 {"@"}},
        NameCase{"check_missing_table", {}, {}, Program::tabcheck, {"@"}},
        NameCase{"check_undo_file_beside", {{".DBF", COUNT_ZERO}}, {"--yes", "@"}, Program::tabcheck, {"@"}},
        NameCase{"rescue_dry_run", {{".DBF", COUNT_ZERO}}, {}, Program::tabrescue, {"-n", "@"}},
        NameCase{"rescue_applied", {{".DBF", COUNT_ZERO}}, {}, Program::tabrescue, {"--yes", "@"}},
        NameCase{"rescue_with_an_undo_file_there", {{".DBF", COUNT_ZERO}}, {"--yes", "@"}, Program::tabrescue,
                 {"--yes", "@"}},
        NameCase{"undo", {{".DBF", COUNT_ZERO}}, {"--yes", "@"}, Program::tabrescue, {"--undo", "@"}},
        NameCase{"undo_file_missing", {{".DBF", COUNT_ZERO}}, {}, Program::tabrescue, {"--undo", "@"}},
        NameCase{"rescue_missing_table", {}, {}, Program::tabrescue, {"--yes", "@"}},
        NameCase{"rescue_memo_file_missing", {{".DBF", MEMO_TABLE}}, {}, Program::tabrescue, {"--yes", "@"}},
        NameCase{"new_memo_file", {{".DBF", MEMO_TABLE}}, {}, Program::tabrescue, {"--new-memo", "--yes", "@"}},
        NameCase{"rescue_with_a_sound_table", {{".DBF", COUNT_ZERO}, {"S.DBF", people_table()}}, {},
                 Program::tabrescue, {"--yes", "@", "@S"}},
        NameCase{"salvage", {{".DBF", with_inserted(shop_table(), SHOP_HEADER + 3 * SHOP_RECORD + 20, bytes_of("XY"))}},
                 {}, Program::tabrescue, {"--salvage", "@NEW", "@"}},
        NameCase{"rebuild", {{".DBF", shop_with_lost_start()}}, {}, Program::tabrescue, {"--rebuild", "--yes", "@"}},
        NameCase{"rescue_many", {{".DBF", COUNT_ZERO}, {"S.DBF", people_table()}}, {}, Program::tabrescue,
                 {"--yes", "@", "@S", "@Q"}}),
    LabelName{});

// The exact lines of the count's rescue, checked and applied.
class ShownNamePages : public ScratchTest {};

TEST_F(ShownNamePages, CountRescueCheckedAppliedAndUndone)
{
    if (runs_windows_programs()) {
        GTEST_SKIP() << "Windows names hold no control byte";
    }
    write(STEM + ".DBF", COUNT_ZERO);

    const RunResult check = run_program(tabcheck_path(), {STEM}, dir());
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, count_zero_check_page(SHOWN + ".DBF", quoted(".DBF")));
    EXPECT_EQ(check.err, CHECK_BANNER + COUNT_ZERO_WARNING);

    const RunResult rescue = run_program(tabrescue_path(), {"--yes", STEM}, dir());
    EXPECT_EQ(rescue.status, 0);
    EXPECT_EQ(rescue.out, COUNT_ZERO_PLAN + count_zero_rescued(SHOWN + ".DBF", quoted(".DBF")));
    EXPECT_EQ(rescue.err, RESCUE_BANNER + COUNT_ZERO_WARNING);

    const RunResult again = run_program(tabrescue_path(), {"--yes", STEM}, dir());
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, RESCUE_BANNER + "Unable to rescue while an undo file is there -> " + SHOWN +
                             ".DBF.undo\n  tabrescue --undo " + quoted(".DBF") +
                             " takes the rescue back;\n  removing " + SHOWN + ".DBF.undo keeps it\n");

    const RunResult undo = run_program(tabrescue_path(), {"--undo", STEM}, dir());
    EXPECT_EQ(undo.status, 0);
    EXPECT_EQ(undo.out, "\tRestoring table ....\n\tRestored " + SHOWN + ".DBF as it was before the rescue\n");
    EXPECT_EQ(undo.err, RESCUE_BANNER);
    EXPECT_BYTES_EQ(read(STEM + ".DBF"), COUNT_ZERO);

    const RunResult missing = run_program(tabcheck_path(), {STEM + "Q"}, dir());
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, CHECK_BANNER + "Unable to open -> " + SHOWN + "Q.DBF\n  No such file or directory\n");
}

}  // namespace
}  // namespace tabkit::test
