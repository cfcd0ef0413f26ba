// tabcheck end to end: its findings, its verdict with the rescue commands, its
// exit status, and the table it reads left byte for byte as it was; then the
// printed rescues run through sh.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "json_fields.h"
#include "printed_rescue.h"
#include "run_program.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

// Fixture for running the real program on tables written to a scratch folder. Each run starts in
// dir(), so a test passes and expects bare names such as T.DBF, and the commands on a page can be
// compared, or run, without any path in them.
class Tabcheck : public ScratchTest {
protected:
    // Runs the default page on one table. The name may leave off its extension: "PEOPLE" opens
    // PEOPLE.DBF, and the page prints the full name. It goes in as the only argument, with no "--"
    // before it, so a name that begins with "-" has to be run by a direct call to run_program, as
    // have the runs with options.
    RunResult check(const std::string& name)
    {
        return run_program(tabcheck_path(), {name}, dir());
    }
};

// Pins the whole page of a table with nothing to report. The figures follow from its three fields:
// a header of 32 + 3 * 32 + 1 = 129 bytes, a record of 1 + 10 + 3 + 8 = 22 bytes with its deletion
// flag, and a file of 129 + 2 * 22 + 1 = 174 bytes, the last one being the end-of-file marker.
TEST_F(Tabcheck, SoundTableReportsEverythingAndPasses)
{
    const Bytes table = people_table();
    write("PEOPLE.DBF", table);

    const RunResult run = check("PEOPLE");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, CHECK_BANNER);
    // Compared in full, header facts and field list included. The table-driven tests below compare
    // their pages only from the "Walking records" line on, so a change to the wording above that
    // line shows up here rather than there.
    EXPECT_EQ(run.out,
              "\tReading header ....\n"
              "\n"
              "\t     Table name: PEOPLE.DBF\n"
              "\t         layout: dBASE III/IV\n"
              "\t   version byte: 0x03\n"
                "\t      code page: 0x00: none, readers guess\n"
              "\t   last updated: 2024-03-14\n"
              "\t   record count: 2\n"
              "\t    header size: 129\n"
              "\t    record size: 22\n"
              "\t      file size: 174\n"
              "\n"
              "\tFields ....\n"
              "\t       1  NAME       C  10  0\n"
              "\t       2  AGE        N   3  0\n"
              "\t       3  BORN       D   8  0\n"
              "\t     field list: 3 fields, ending at the header terminator\n"
              "\t  by the fields: header size 129, record size 22\n"
              "\n"
              "\tWalking records ....\n"
              "\t     records at: header size 129, record size 22, as stated\n"
              "\t        records: 2\n"
              "\t    behind them: an end-of-file marker\n"
              "\t deletion flags: 2 in use, 0 deleted, 0 neither blank nor *\n"
              "\n"
              "\t        verdict: sound\n");
    EXPECT_EQ(read("PEOPLE.DBF"), table);
}

// One table and what tabcheck must say of it. The exit status is not a field of its own: the tests
// take it from the verdict line inside records, or from the page that was printed, so a case
// cannot state a verdict and a status that contradict each other.
struct Kind {
    const char* label;
    Bytes table;
    // All that standard error holds after the banner, compared exactly: an empty string demands
    // that the banner stands alone, not that warnings go unchecked.
    std::string warnings;  // behind the banner
    // Has to begin with the "Walking records" line, because the page is cut there before the two
    // are compared, and runs to the very end of the page, verdict and advice included.
    std::string records;   // standard output from the records part on
    // Has a default so that the many cases without a memo file can leave it out. Empty means that
    // no T.DBT is written at all, so a memo file of zero bytes cannot be expressed by a case here.
    Bytes memo = {};       // T.DBT beside the table, where not empty
};

// Both parameterised tests on this class run for each Kind of the Sound, Damaged and Hidden
// suites. A case added to any of them is therefore checked as a page and also as JSON and as a
// brief line.
class TabcheckKinds : public Tabcheck, public ::testing::WithParamInterface<Kind> {};

// Runs the page on the case's table and compares standard error whole and standard output from the
// records part on. The name T.DBF is fixed, because the expected warnings and commands spell it
// out.
TEST_P(TabcheckKinds, JudgesTheTableAndLeavesItAsItWas)
{
    const Kind& k = GetParam();
    write("T.DBF", k.table);
    if (!k.memo.empty()) {
        write("T.DBT", k.memo);
    }

    const RunResult run = check("T");

    // The expected text decides the expected status. The search is exact enough to tell the
    // verdicts apart: a page that is not sound reads "verdict: not sound", which does not contain
    // "verdict: sound". A case whose records text lacks the verdict line would be taken for one
    // that expects status 1.
    const bool sound = k.records.find("verdict: sound\n") != std::string::npos;
    EXPECT_EQ(run.status, sound ? 0 : 1);
    EXPECT_EQ(run.err, CHECK_BANNER + k.warnings);
    const auto at = run.out.find("\tWalking records ....\n");
    // Has to stop the test: with the line missing, at is npos and the substr below would throw
    // std::out_of_range instead of showing the page that was printed.
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(at), k.records);
    EXPECT_EQ(read("T.DBF"), k.table);
    if (!k.memo.empty()) {
        EXPECT_EQ(read("T.DBT"), k.memo);
    }
}

// A word of a command line as the page quotes it for a POSIX shell.
std::string shell_quoted(const std::string& word)
{
    // The characters that leave a word bare; one character outside the list puts the whole word in
    // quotes. T_SALVAGE.DBF and ./-s0.DBF stay as they are, while ? and /? become '?' and '/?',
    // because a shell would otherwise match them against file names. An empty word becomes '' so
    // that it still counts as an argument.
    const bool safe = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                               "0123456789._-/+,:@%") == std::string::npos;
    return safe ? word : "'" + word + "'";
}

// An argument vector of the JSON report as the page prints the command.
std::string page_line(const std::vector<std::string>& words)
{
    // The one command that needs a redirection, which an argument vector cannot hold, so the
    // report wraps it in a shell: after sh come its option, the script, the script's own $0 and
    // then the file name. Only the length and the first word are tested, so another five-word
    // command starting with sh would also be printed as the marker's.
    if (words.size() == 5 && words[0] == "sh") {
        return "printf '\\032' >> " + shell_quoted(words[4]);  // the marker appended, the name as $1
    }
    std::string line;
    for (const std::string& word : words) {
        // The separator is left out before the first word only. Testing the line for emptiness is
        // enough, since shell_quoted returns at least two quotes even for an empty word. The words
        // tabmend, T.DBF, T.DBF and ? come out as: tabmend T.DBF T.DBF '?'.
        line.append(line.empty() ? "" : " ").append(shell_quoted(word));
    }
    return line;
}

// The page's lines that begin with `mark`, that mark left off, each joined
// with the lines that go on under its first word (as wide as the mark, in
// blanks behind its tabs) where it was fitted to the terminal.
std::vector<std::string> lines_marked(const std::string& text, const std::string& mark)
{
    const std::size_t tabs = mark.find_first_not_of('\t');
    // The indent that a wrapped line carries: the mark's leading tabs kept, everything behind them
    // turned into blanks. For "WARNING - " that is ten blanks, and for the note mark one tab and
    // 17 blanks, 11 that stood before the word and 6 for "note: " itself.
    const std::string under = mark.substr(0, tabs) + std::string(mark.size() - tabs, ' ');
    std::vector<std::string> lines;
    bool marked = false;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        // On a last line without a line feed end is npos, and the length end - at is then far
        // larger than what is left; substr cuts it to the rest of the text, so that line is still
        // read.
        const std::string line = text.substr(at, end - at);
        // A search by rfind from position 0 can only match at the start, so this asks whether the
        // line begins with the mark. It is asked before the test for a continuation: with the mark
        // of two tabs, each command line is taken here and stays an entry of its own, and none is
        // joined to the command above it.
        if (line.rfind(mark, 0) == 0) {
            lines.push_back(line.substr(mark.size()));
            marked = true;
        } else if (marked && tabs != mark.size() && line.rfind(under, 0) == 0 && line.size() > under.size() &&
                   line[under.size()] != ' ') {
            // The line break and indent go back to the single blank they replaced, so that the
            // entry equals the unwrapped text in the JSON report. The test above asks for a
            // non-blank right behind the indent, which keeps lines indented more deeply from being
            // taken for the rest of a sentence.
            lines.back().append(" ").append(line.substr(under.size()));
        } else {
            // Any other line closes the entry. Without this, a later line that happens to have the
            // same indent, with unrelated lines between, would be added to the last warning or
            // note.
            marked = false;
        }
        // Steps over the line feed, or to the end of the text where there was none, which ends the
        // loop. Adding 1 to npos would wrap to 0 and start over from the top.
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The JSON object and the brief line of each kind say what its page says: the
// verdict and status, every warning and note in its words, the records found,
// every command line in the page's order, the memo file beside it.
TEST_P(TabcheckKinds, JsonAndBriefLineSayWhatThePageSays)
{
    const Kind& k = GetParam();
    write("T.DBF", k.table);
    if (!k.memo.empty()) {
        write("T.DBT", k.memo);
    }
    // The page is the yardstick for the other two forms: what they must say is worked out from its
    // text, not from the case's expected strings. A wrong page is caught by the test above, and a
    // form that strays from the page is caught here.
    const RunResult page = check("T");
    const RunResult json = run_program(tabcheck_path(), {"--json", "T"}, dir());
    const RunResult brief = run_program(tabcheck_path(), {"-q", "T"}, dir());

    // The report is read as flat paths: the leading number picks the object, the rest the way down
    // into it. With one table given, object 0 is that table's and object 1 the summary.
    const JsonFields fields = json_fields(json.out);
    EXPECT_EQ(json.status, page.status);
    EXPECT_EQ(json.err, "");  // no banner: standard error stays empty for a script
    EXPECT_EQ(fields.at("0.exit_status"), std::to_string(page.status));
    EXPECT_EQ(json_text_of(fields, "0.state"), page.status == 0 ? "sound" : "not_sound");
    std::vector<std::string> warnings;
    std::vector<std::string> notes;
    // The flat paths carry no list length, so the entries are counted up until an index is absent.
    // A gap in the numbering would end the list early and show as a difference from the page's
    // warnings below.
    for (int i = 0; fields.count("0.warnings." + std::to_string(i) + ".text") > 0; ++i) {
        warnings.push_back(json_text_of(fields, "0.warnings." + std::to_string(i) + ".text"));
    }
    for (int i = 0; fields.count("0.notes." + std::to_string(i) + ".text") > 0; ++i) {
        notes.push_back(json_text_of(fields, "0.notes." + std::to_string(i) + ".text"));
    }
    // Vectors are compared, so number, order and wording must all agree. The report holds each
    // sentence on one line while the page wraps it, which is why the page's lines are joined
    // first: "Version byte 0x83 declares a memo file, yet no field is a memo field" and "and no
    // memo file is beside the table" count as one warning.
    EXPECT_EQ(warnings, lines_marked(page.err, "WARNING - "));
    EXPECT_EQ(notes, lines_marked(page.out, "\t           note: "));
    const std::vector<std::string> records = lines_marked(page.out, "\t        records: ");
    // Some pages have no such line: where the sizes allow no records at all, as with
    // header_overwritten, or where the records do not line up, as with odd_deletion_flags. There
    // is then no number to hold the report against.
    if (!records.empty()) {
        EXPECT_EQ(fields.at("0.found.records"), records.front());
    }
    std::vector<std::string> commands;
    // The groups are read in the order in which the page prints them, since the two lists are
    // compared element by element: the one-step rescue, the same by hand, then both again with a
    // sound table, and last what concerns the files beside it. A new group in the report has to be
    // added at its place on the page. Only status 1 has commands to collect.
    if (page.status == 1) {
        for (const char* group :
             {"one_step", "by_hand", "one_step_with_sound", "by_hand_with_sound", "for_files_beside"}) {
            for (const auto& words : json_commands(fields, std::string("0.rescue.") + group)) {
                commands.push_back(page_line(words));
            }
        }
    }
    std::vector<std::string> printed;
    // Commands are the lines behind two tabs. The closing "Then check again: tabcheck T.DBF" has a
    // single tab and so is not collected; it is advice on the page and must not turn up among the
    // report's rescue commands.
    for (const std::string& line : lines_marked(page.out, "\t\t")) {
        if (line.rfind("(", 0) != 0) {
            printed.push_back(line);  // not "(answer Y for fields 1 to 3 ...)"
        }
    }
    EXPECT_EQ(commands, printed);
    // Without a memo file the name must read as empty. That includes memo_file_missing, whose page
    // does name T.DBT, as the file it looked for: the report may list only a file that was found.
    EXPECT_EQ(json_text_of(fields, "0.beside.memo.0.name"), k.memo.empty() ? "" : "T.DBT");
    EXPECT_EQ(json_text_of(fields, "1.type"), "summary");

    // The brief line: the state, the damage in a few words (the page tells
    // it whole) and the first command; one line that fits the terminal.
    std::string line = "T.DBF: ";
    // What the first brief line must end with, kept apart from its beginning because the words
    // between the two are not pinned for a damaged table. For a sound one there is nothing
    // between: "T.DBF: sound" or "T.DBF: sound, with notes: 1 note", and then the line feed.
    std::string end = "\n";
    if (page.status == 0) {
        line.append(notes.empty() ? "sound" : "sound, with notes: ");
        if (!notes.empty()) {
            line.append(std::to_string(notes.size())).append(notes.size() == 1 ? " note" : " notes");
        }
    } else {
        line.append("not sound: ");
        // Only the first command is repeated, the one-step rescue where there is one: with
        // count_zero the line ends in "; rescue: tabrescue T.DBF". Where the page prints no
        // command, as with one_byte_behind_the_records, the line has to say that there is no sure
        // rescue instead of ending in silence.
        end = printed.empty() ? "; no sure rescue\n" : "; rescue: " + printed.front() + "\n";
    }
    EXPECT_EQ(brief.status, page.status);
    EXPECT_EQ(brief.err, "");
    EXPECT_EQ(brief.out.substr(0, std::min(line.size(), brief.out.size())), line) << brief.out;
    // Leaves out the line of totals that follows. If the output had no line feed at all, npos + 1
    // wraps to 0 and the string is empty, which the check of its ending below reports.
    const std::string first = brief.out.substr(0, brief.out.find('\n') + 1);
    EXPECT_TRUE(first.ends_with(end)) << brief.out;
    // The sizes are unsigned: the comparison makes sure that something lies between the fixed
    // beginning and the fixed end before they are subtracted, as the difference would otherwise
    // wrap to a huge length.
    if (page.status == 1 && first.size() > line.size() + end.size()) {
        // The damage in a few words, no more: no sentence of the page's.
        const std::string reason = first.substr(line.size(), first.size() - line.size() - end.size());
        EXPECT_FALSE(reason.empty()) << brief.out;
        // Leaves room for a phrase such as "a partial record at the end", which is 27 characters,
        // but not for one of the page's full warnings. The semicolon is ruled out below because it
        // is what separates the damage from the rescue on this line.
        EXPECT_LE(reason.size(), 40U) << brief.out;
        EXPECT_EQ(reason.find(';'), std::string::npos) << brief.out;
    }
    EXPECT_EQ(read("T.DBF"), k.table);
}

// Puts together the records part as most pages show it. The text given as where is used as it
// stands, so a caller whose text is too long for the line has to put the break and its indent in
// itself, as the FoxPro cases do before "backlink". The result ends right behind the deletion
// flags, and whatever follows must bring its own blank line. Pages without a record count are
// written out in their cases.
std::string records_at(const std::string& where, unsigned records, const std::string& left_over,
                       const std::string& flags)
{
    return "\tWalking records ....\n\t     records at: " + where + "\n\t        records: " + std::to_string(records) +
           "\n\t    behind them: " + left_over + "\n\t deletion flags: " + flags + "\n";
}

const std::string PEOPLE_AS_STATED = "header size 129, record size 22, as stated";
// Strings at namespace scope in one source file are initialised from top to bottom, so the
// constants here have to stand below those they are built from: this one below PEOPLE_AS_STATED,
// and the advices that end in SUCH_A_TABLE below that.
const std::string PEOPLE_RECORDS =
    records_at(PEOPLE_AS_STATED, 2, "an end-of-file marker", "2 in use, 0 deleted, 0 neither blank nor *");
// Begins with the blank line that sets the verdict apart, so it can follow the records part, a
// note or the memo file's lines alike. It ends the page of a sound table, as no advice comes after
// it.
const std::string SOUND = "\n\t        verdict: sound\n";
const std::string NOT_SOUND = "\n\t        verdict: not sound\n";
const std::string SALVAGE_ADVICE =
    "\tThe whole records can go to a new table NEW, the rest to NEW.rejects:\n"
    "\t\ttabrescue --salvage NEW T.DBF\n";
// The last line of a page that offers a command. The two Damaged cases that print none, the marker
// beside deleted records and the single byte too many, end without it, since there is nothing to
// check again after.
const std::string CHECK_AGAIN = "\tThen check again: tabcheck T.DBF\n";
// The memo files of the fixtures beside the memo table, whose records point at blocks 1 and 2.
const std::string DBT_III_BESIDE = "\n\tFiles beside it ....\n"
                                   "\t      memo file: T.DBT, dBASE III, 1536 bytes\n"
                                   "\t    memo header: next free block 3, block size 512\n"
                                   "\t  memo pointers: 2, the memos in use end before block 3\n";
// The figures agree with each other: 1536 bytes are three blocks of 512, block 0 holds the memo
// header and blocks 1 and 2 the memos, so the next free block is 3. It differs from the dBASE III
// text only in the version named.
const std::string DBT_IV_BESIDE = "\n\tFiles beside it ....\n"
                                  "\t      memo file: T.DBT, dBASE IV, 1536 bytes\n"
                                  "\t    memo header: next free block 3, block size 512\n"
                                  "\t  memo pointers: 2, the memos in use end before block 3\n";
// Said once behind every advice that names a sound table.
const std::string SUCH_A_TABLE =
    "\tSuch a table: this one from a backup, the same table in another copy of\n"
    "\tthe application's data, or the empty table the application creates.\n";
// What zeroing the intro of a people table brings on, in the order tabcheck reports it: version,
// header size, record size, count. The figures 129, 22 and 2 are that table's, so cases with other
// tables write the warnings out. The dBASE II case has no header size line, as that header is
// always 8 + 16 * 32 + 1 = 521 bytes long.
const std::string INTRO_LOST =
    "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
    "WARNING - Stated header size 0 differs from where the records start, 129\n"
    "WARNING - Stated record size 0 differs from 1 + the field lengths, 22\n"
    "WARNING - Stated record count 0 differs from the records present, 2\n";
// The people table cut inside its second record: count, cut and marker.
const std::string CUT_AT_151 =
    "\tThe header is sound but for its record count, and a partial record ends\n"
    "\tthe file. Rescue it with:\n"
    "\t\ttabrescue T.DBF\n"
    "\tor by hand:\n"
    "\t\ttabmend T.DBF T.DBF '?'\n"
    "\t\ttruncate -s 151 T.DBF\n"
    "\t\tprintf '\\032' >> T.DBF\n";
// Stops in the middle of the list of commands by hand, so that a case can add its own truncate and
// printf lines, whose offset depends on the table: 129 + 22 = 151 for the people table and 392 +
// 22 = 414 for the FoxPro one. SUCH_A_TABLE has to come after those lines, not before.
const std::string UNSURE =
    "\tThe records show no one header size for certain, so no rescue is printed\n"
    "\tthat lays them out anew. A sound table of the same structure (SOUND) can\n"
    "\trescue it:\n"
    "\t\ttabrescue T.DBF SOUND\n"
    "\tor by hand:\n"
    "\t\ttabmend T.DBF SOUND '?'\n";
// A byte or two of the header off, not the whole intro.
const std::string HEADER_DOES_NOT_AGREE =
    "\tThe field list survived; the rest of the header does not agree with\n"
    "\tthem. Rescue it with:\n";
// Follows the commands by hand where the field list is enough for a rescue, and offers the sound
// table as one more way. It starts with "or," and a comma, so it only reads right behind another
// command.
const std::string SALVAGE_OR_SOUND =
    "\tor, with a sound table of the same structure (SOUND) at hand:\n"
    "\t\ttabrescue T.DBF SOUND\n" + SUCH_A_TABLE;
// For FoxPro tables whose records are all there. Their header is longer than the field list
// accounts for: 32 + 3 * 32 + 1 = 129 bytes and then 263 of backlink make 392. There are no steps
// by hand for these, only the two forms of tabrescue.
const std::string BACKLINK_OBSTACLE =
    "\tThe field list survived, the table's first 32 bytes did not, but\n"
    "\ttabglean cannot rebuild this header: the records lie behind a 263-byte\n"
    "\tbacklink, which tabglean does not write.\n"
    "\ttabrescue rebuilds it from where the records lie:\n"
    "\t\ttabrescue T.DBF\n"
    "\tor, with a sound table of the same structure (SOUND) at hand:\n"
    "\t\ttabrescue T.DBF SOUND\n" + SUCH_A_TABLE;

// Tables that may look odd but must pass: a note on the page leaves the status at 0 and standard
// error with the banner alone. The figures can be followed by hand. The dBASE II table is 521 + 9
// * 30 + 1 = 792 bytes, so padding it to 2048 leaves 1256 behind the marker. With 2046 fields of
// one byte, the header is 32 + 2046 * 32 + 1 = 65505 bytes, still within its 16-bit size, and the
// record 2047.
INSTANTIATE_TEST_SUITE_P(
    Sound, TabcheckKinds,
    ::testing::Values(
        Kind{"no_end_of_file_marker", cut(people_table(), 173), "",
             records_at(PEOPLE_AS_STATED, 2, "nothing", "2 in use, 0 deleted, 0 neither blank nor *") +
                 "\n\t           note: no end-of-file marker behind the last record\n" + SOUND},
        Kind{"marker_twice", people_table() + Bytes{0x1A}, "",
             records_at(PEOPLE_AS_STATED, 2, "an end-of-file marker and 1 byte behind it",
                        "2 in use, 0 deleted, 0 neither blank nor *") +
                 "\n\t           note: 1 byte behind the end-of-file marker\n" + SOUND},
        Kind{"line_feed_behind_marker", people_table() + Bytes{0x0A}, "",
             records_at(PEOPLE_AS_STATED, 2, "an end-of-file marker and 1 byte behind it",
                        "2 in use, 0 deleted, 0 neither blank nor *") +
                 "\n\t           note: 1 byte behind the end-of-file marker\n" + SOUND},
        Kind{"header_of_32n_plus_34", table3_with(3, people_slots(), {0}, people_records(), 2, {0x1A}), "",
             records_at("header size 130, record size 22, as stated", 2, "an end-of-file marker",
                        "2 in use, 0 deleted, 0 neither blank nor *") +
                 "\n\t           note: 1 byte between the header terminator and the records\n" + SOUND},
        Kind{"dbase_ii_padded_to_2048", ii_table() + Bytes(2048 - 792, 0x5A), "",
             records_at("header size 521, record size 30, as stated", 9,
                        "an end-of-file marker and 1256 bytes behind it", "9 in use, 0 deleted, 0 neither blank nor *") +
                 "\n\t           note: 1256 bytes behind the end-of-file marker\n" + SOUND},
        Kind{"records_end_past_a_block", block_boundary_table(), "",
             records_at("header size 65, record size 100, as stated", 1311, "an end-of-file marker",
                        "1311 in use, 0 deleted, 0 neither blank nor *") + SOUND},
        Kind{"names_with_bytes_behind_nul", names_behind_nul_table(), "", PEOPLE_RECORDS + SOUND},
        Kind{"no_fields", intro3(3, 33, 1) + Bytes{0x0D} + bytes_of("   ") + Bytes{0x1A}, "",
             records_at("header size 33, record size 1, as stated", 3, "an end-of-file marker",
                        "3 in use, 0 deleted, 0 neither blank nor *") + SOUND},
        Kind{"record_size_1", intro3(3, 65, 1) + slot3("X", 'C', 0) + Bytes{0x0D} + bytes_of(" * ") + Bytes{0x1A},
             "",
             records_at("header size 65, record size 1, as stated", 3, "an end-of-file marker",
                        "2 in use, 1 deleted, 0 neither blank nor *") + SOUND},
        Kind{"fields_2046", fields_2046_table(), "",
             records_at("header size 65505, record size 2047, as stated", 1, "an end-of-file marker",
                      "1 in use, 0 deleted, 0 neither blank nor *") + SOUND},
        Kind{"foxpro_backlink", foxpro_table(), "",
             records_at("header size 392, record size 22, as stated", 2, "nothing", "2 in use, 0 deleted, 0 neither blank nor *") +
                 "\n\t           note: no end-of-file marker behind the last record\n" + SOUND},
        Kind{"memo_dbase_iii", memo_table(0x83), "",
             records_at("header size 97, record size 21, as stated", 2, "an end-of-file marker",
                        "2 in use, 0 deleted, 0 neither blank nor *") + DBT_III_BESIDE + SOUND,
             dbt_iii()}),
    LabelName{});

// Each expected page is put together in the order it is printed: records part, notes, files
// beside, verdict, advice, and the call to check again. Offsets are written as sums: 129 + 3 * 22
// is the deletion flag of record 4. With a marker there in a table of 20 records, 16 whole ones
// follow record 4, and 374 bytes follow the marker: 21 of record 4, 16 * 22 = 352, and the final
// marker. A header full of G reads as a size of 0x4747, which is 18247.
INSTANTIATE_TEST_SUITE_P(
    Damaged, TabcheckKinds,
    ::testing::Values(
        Kind{"count_zero", with_byte(people_table(), 4, 0),
             "WARNING - Stated record count 0 differs from the records present, 2\n",
             PEOPLE_RECORDS + NOT_SOUND + "\tThe header is sound but for its record count. Rescue it with:\n"
                 "\t\ttabrescue T.DBF\n\tor by hand:\n"
                                          "\t\ttabmend T.DBF T.DBF '?'\n" + CHECK_AGAIN},
        // The count and the file's size go on with a whole record behind it: the flag is the damage.
        Kind{"marker_where_a_flag_belongs", with_byte(people_table(), 129 + 22, 0x1A),
             "WARNING - Record 2 begins with an end-of-file marker, not a deletion flag, yet\n"
             "          the stated count and the file's size count it: readers that stop at\n"
             "          the marker lose it\n",
             records_at(PEOPLE_AS_STATED, 2, "an end-of-file marker", "1 in use, 0 deleted, 1 neither blank nor *") + NOT_SOUND +
                 "\tThe header is sound; a deletion flag is an end-of-file marker where the\n"
                 "\trecords go on. tabrescue sets it to a blank, a record in use, as the\n"
                 "\ttable's own application takes it, reading by the count:\n"
                 "\t\ttabrescue T.DBF\n" +
                 CHECK_AGAIN},
        Kind{"marker_where_a_flag_belongs_beside_deleted_records",
             with_byte(with_byte(table3(people_slots(), repeat(people_records(), 10), 20), 129 + 5 * 22, '*'),
                       129 + 3 * 22, 0x1A),
             "WARNING - Record 4 begins with an end-of-file marker, not a deletion flag, and\n"
             "          the stated count and the file's size go on with 16 whole records\n"
             "          behind it: readers that stop at the marker lose them\n",
             records_at(PEOPLE_AS_STATED, 20, "an end-of-file marker", "18 in use, 1 deleted, 1 neither blank nor *") + NOT_SOUND +
                 "\tA deletion flag is an end-of-file marker, and the table holds deleted\n"
                 "\trecords: nothing tells whether that record was one of them, so no rescue\n"
                 "\tis printed; a backup tells it.\n"},
        // A count that stops at the marker: the records end there, whatever lies behind.
        Kind{"count_at_a_marker_inside", with_byte(with_byte(people_table(), 129 + 22, 0x1A), 4, 1),
             "", records_at(PEOPLE_AS_STATED, 1, "an end-of-file marker and 22 bytes behind it",
                            "1 in use, 0 deleted, 0 neither blank nor *") +
                     "\n\t           note: 22 bytes behind the end-of-file marker\n" + SOUND},
        Kind{"cut_inside_a_record", cut(people_table(), 129 + 22 + 9),
             "WARNING - Stated record count 2 differs from the records present, 1\n"
             "WARNING - A partial record of 9 bytes at the end\n",
             records_at(PEOPLE_AS_STATED, 1, "9 bytes, a partial record", "1 in use, 0 deleted, 0 neither blank nor *") +
                 NOT_SOUND + CUT_AT_151 + CHECK_AGAIN},
        // So little of a record is far likelier a byte inserted among them: nothing is cut on a guess,
        // and the one record may hold the byte, so no salvage keeps it ...
        Kind{"one_byte_behind_the_records", with_byte(cut(people_table(), 129 + 22 + 1), 4, 1),
             "WARNING - 1 byte too many behind the last whole record: likely inserted among\n"
             "          the records, not a partial record\n",
             records_at(PEOPLE_AS_STATED, 1, "1 byte, likely inserted among the records",
                        "1 in use, 0 deleted, 0 neither blank nor *") +
                 NOT_SOUND +
                 "\tThe records go out of step inside the table, as where bytes are inserted\n"
                 "\tor lost: no header rescue mends that, and no record is cut.\n"},
        // ... but bytes inserted leave the count at the whole records: one that counts more is a cut.
        Kind{"one_byte_of_a_cut_record", cut(people_table(), 129 + 22 + 1),
             "WARNING - Stated record count 2 differs from the records present, 1\n"
             "WARNING - A partial record of 1 byte at the end\n",
             records_at(PEOPLE_AS_STATED, 1, "1 byte, a partial record", "1 in use, 0 deleted, 0 neither blank nor *") +
                 NOT_SOUND + CUT_AT_151 + CHECK_AGAIN},
        Kind{"intro_zeroed", zero_intro(people_table()), INTRO_LOST,
             records_at("header size 129, record size 22, behind the field list", 2, "an end-of-file marker",
                        "2 in use, 0 deleted, 0 neither blank nor *") +
                 NOT_SOUND + "\tThe field list survived, the table's first 32 bytes did not. Rescue it\n"
    "\twith:\n"
                             "\t\ttabrescue T.DBF\n\tor by hand:\n"
                             "\t\ttabglean T.DBF T_SALVAGE.DBF 3 '/?'\n\t\ttabmend T.DBF T_SALVAGE.DBF '?'\n" +
                 SALVAGE_OR_SOUND + CHECK_AGAIN},
        Kind{"names_with_bytes_behind_nul_intro_zeroed", zero_intro(names_behind_nul_table()), INTRO_LOST,
             records_at("header size 129, record size 22, behind the field list", 2, "an end-of-file marker",
                        "2 in use, 0 deleted, 0 neither blank nor *") +
                 NOT_SOUND + "\tThe field list survived, the table's first 32 bytes did not. Rescue it\n"
    "\twith:\n"
                             "\t\ttabrescue T.DBF\n\tor by hand:\n"
                             "\t\ttabglean T.DBF T_SALVAGE.DBF 3\n"
                             "\t\t(answer Y for fields 1 to 3 and n for field 4)\n"
                             "\t\ttabmend T.DBF T_SALVAGE.DBF '?'\n" +
                 SALVAGE_OR_SOUND + CHECK_AGAIN},
        Kind{"foxpro_intro_zeroed", zero_intro(foxpro_table()),
             "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
             "WARNING - Stated header size 0 differs from where the records start, 392\n"
             "WARNING - Stated record size 0 differs from 1 + the field lengths, 22\n"
             "WARNING - Stated record count 0 differs from the records present, 2\n",
             records_at("header size 392, record size 22, behind a 263-byte\n\t                 backlink", 2, "nothing",
                        "2 in use, 0 deleted, 0 neither blank nor *") +
                 "\n\t           note: no end-of-file marker behind the last record\n" + NOT_SOUND +
                 BACKLINK_OBSTACLE + CHECK_AGAIN},
        Kind{"foxpro_record_size_zeroed", with_bytes(foxpro_table(), 10, {0, 0}),
             "WARNING - Stated record size 0 differs from 1 + the field lengths, 22\n",
             records_at("header size 392, record size 22, behind a 263-byte\n\t                 backlink", 2, "nothing",
                        "2 in use, 0 deleted, 0 neither blank nor *") +
                 "\n\t           note: no end-of-file marker behind the last record\n" + NOT_SOUND +
                 BACKLINK_OBSTACLE + CHECK_AGAIN},
        Kind{"foxpro_intro_zeroed_and_cut", cut(zero_intro(foxpro_table()), 392 + 22 + 5),
             "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
             "WARNING - Stated header size 0 differs from where the records start, 392\n"
             "WARNING - Stated record size 0 differs from 1 + the field lengths, 22\n"
             "WARNING - The records line up at more than one header size, or nothing shows\n"
             "          which\n"
             "WARNING - Stated record count 0 differs from the records present, 1\n"
             "WARNING - A partial record of 5 bytes at the end\n",
             records_at("header size 392, record size 22, behind a 263-byte\n\t                 backlink", 1,
                        "5 bytes, a partial record", "1 in use, 0 deleted, 0 neither blank nor *") +
                 NOT_SOUND + UNSURE + "\t\ttruncate -s 414 T.DBF\n\t\tprintf '\\032' >> T.DBF\n" + SUCH_A_TABLE + CHECK_AGAIN},
        Kind{"intro_zeroed_and_cut", cut(zero_intro(people_table()), 129 + 22 + 3),
             "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
             "WARNING - Stated header size 0 differs from where the records start, 129\n"
             "WARNING - Stated record size 0 differs from 1 + the field lengths, 22\n"
             "WARNING - The records line up at more than one header size, or nothing shows\n"
             "          which\n"
             "WARNING - Stated record count 0 differs from the records present, 1\n"
             "WARNING - A partial record of 3 bytes at the end\n",
             records_at("header size 129, record size 22, behind the field list", 1, "3 bytes, a partial record",
                        "1 in use, 0 deleted, 0 neither blank nor *") +
                 NOT_SOUND + UNSURE + "\t\ttruncate -s 151 T.DBF\n\t\tprintf '\\032' >> T.DBF\n" + SUCH_A_TABLE +
                 CHECK_AGAIN},
        Kind{"header_of_32n_plus_34_intro_zeroed",
             zero_intro(table3_with(3, people_slots(), {0}, people_records(), 2, {0x1A})),
             "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
             "WARNING - Stated header size 0 differs from where the records start, 130\n"
             "WARNING - Stated record size 0 differs from 1 + the field lengths, 22\n"
             "WARNING - Stated record count 0 differs from the records present, 2\n",
             records_at("header size 130, record size 22, 1 byte behind the\n\t                 field list", 2,
                        "an end-of-file marker", "2 in use, 0 deleted, 0 neither blank nor *") +
                 "\n\t           note: 1 byte between the header terminator and the records\n" + NOT_SOUND +
                 "\tThe field list survived, the table's first 32 bytes did not, but\n"
                 "\ttabglean cannot rebuild this header: the records do not start right\n"
                 "\tbehind the header terminator.\n"
                 "\ttabrescue rebuilds it from where the records lie:\n"
                 "\t\ttabrescue T.DBF\n"
                 "\tor, with a sound table of the same structure (SOUND) at hand:\n"
                 "\t\ttabrescue T.DBF SOUND\n" + SUCH_A_TABLE + CHECK_AGAIN},
        Kind{"memo_fields_version_3", memo_table(0x03),
             "WARNING - Memo fields, but version byte 0x03 declares no memo file\n",
             records_at("header size 97, record size 21, as stated", 2, "an end-of-file marker",
                        "2 in use, 0 deleted, 0 neither blank nor *") + DBT_III_BESIDE +
                 NOT_SOUND + HEADER_DOES_NOT_AGREE +
                             "\t\ttabrescue T.DBF\n\tor by hand:\n"
                             "\t\ttabglean T.DBF T_SALVAGE.DBF 3 '/?'\n\t\ttabmend T.DBF T_SALVAGE.DBF '?'\n" +
                 SALVAGE_OR_SOUND + CHECK_AGAIN,
             dbt_iii()},
        Kind{"memo_bit_with_no_memo_field_nor_file", with_byte(people_table(), 0, 0x83),
             "WARNING - Version byte 0x83 declares a memo file, yet no field is a memo field\n"
             "          and no memo file is beside the table\n",
             records_at("header size 129, record size 22, as stated", 2, "an end-of-file marker",
                        "2 in use, 0 deleted, 0 neither blank nor *") +
                 NOT_SOUND + HEADER_DOES_NOT_AGREE +
                 "\t\ttabrescue T.DBF\n\tor by hand:\n"
                 "\t\ttabglean T.DBF T_SALVAGE.DBF 3 '/?'\n\t\ttabmend T.DBF T_SALVAGE.DBF '?'\n" +
                 SALVAGE_OR_SOUND + CHECK_AGAIN},
        Kind{"memo_file_missing", memo_table(0x83),
             "WARNING - No memo file beside the table: T.DBT is missing, and most readers\n"
             "          refuse to open the table (\"Memo file is missing or is invalid\")\n",
             records_at("header size 97, record size 21, as stated", 2, "an end-of-file marker",
                        "2 in use, 0 deleted, 0 neither blank nor *") +
                 "\n\tFiles beside it ....\n\t      memo file: none, T.DBT looked for\n" + NOT_SOUND +
                 "\tWhat T.DBT held is lost; a backup of it brings it back. So that the\n"
                 "\ttable opens, with its memo fields empty (or failing, by reader),\n"
                 "\ttabrescue writes an empty one:\n"
                 "\t\ttabrescue --new-memo T.DBF\n" + CHECK_AGAIN},
        Kind{"memo_dbase_iv_intro_zeroed", zero_intro(memo_table(0x8B)),
             "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
             "WARNING - Stated header size 0 differs from where the records start, 97\n"
             "WARNING - Stated record size 0 differs from 1 + the field lengths, 21\n"
             "WARNING - Stated record count 0 differs from the records present, 2\n",
             records_at("header size 97, record size 21, behind the field list", 2, "an end-of-file marker",
                        "2 in use, 0 deleted, 0 neither blank nor *") +
                 DBT_IV_BESIDE + NOT_SOUND +
                 "\tThe field list survived, the table's first 32 bytes did not. Rescue it\n"
    "\twith:\n"
                 "\t\ttabrescue T.DBF\n\tor by hand:\n"
                 "\t\ttabglean T.DBF T_SALVAGE.DBF 4 '/?'\n\t\ttabmend T.DBF T_SALVAGE.DBF '?'\n" +
                 SALVAGE_OR_SOUND + CHECK_AGAIN,
             dbt_iv()},
        Kind{"dbase_ii_intro_zeroed", zero_intro2(ii_table()),
             "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
             "WARNING - Stated record size 0 differs from 1 + the field lengths, 30\n"
             "WARNING - Stated record count 0 differs from the records present, 9\n",
             records_at("header size 521, record size 30, behind the field list", 9, "an end-of-file marker",
                        "9 in use, 0 deleted, 0 neither blank nor *") +
                 NOT_SOUND + "\tThe field list survived, the table's first 32 bytes did not. Rescue it\n"
    "\twith:\n"
                             "\t\ttabrescue T.DBF\n\tor by hand:\n"
                             "\t\ttabglean T.DBF T_SALVAGE.DBF 2\n\t\ttabmend T.DBF T_SALVAGE.DBF '?'\n" +
                 SALVAGE_OR_SOUND + CHECK_AGAIN},
        Kind{"dbase_ii_stale_slot_behind_the_list",
             with_byte(with_bytes(ii_table(), 8 + 32, with_byte(slot2("OLDNOTE", 'C', 40), 0, 0)), 6, 0),
             "WARNING - Stated record size 0 differs from 1 + the field lengths, 30\n",
             records_at("header size 521, record size 30, behind the field list", 9, "an end-of-file marker",
                        "9 in use, 0 deleted, 0 neither blank nor *") +
                 NOT_SOUND +
                 "\tThe field list survived, the table's first 32 bytes did not, but\n"
                 "\ttabglean cannot rebuild this header: unused entries behind the field\n"
                 "\tlist would count in tabglean's record size.\n"
                 "\ttabrescue rebuilds it from where the records lie:\n"
                 "\t\ttabrescue T.DBF\n"
                 "\tor, with a sound table of the same structure (SOUND) at hand:\n"
                 "\t\ttabrescue T.DBF SOUND\n" + SUCH_A_TABLE + CHECK_AGAIN},
        Kind{"dbase_ii_cut_inside_its_header", cut(ii_table(), 300),
             "WARNING - The file ends inside its header of 521 bytes\n",
             "\tWalking records ....\n\t     records at: none the sizes allow\n" + NOT_SOUND +
                 "\tThe file ends inside its header: no records are left to rescue.\n"
                 "\tA sound table of the same structure (SOUND) makes an empty table of it\n"
                 "\tagain:\n"
                 "\t\ttabrescue T.DBF SOUND\n" +
                 SUCH_A_TABLE + CHECK_AGAIN},
        Kind{"header_overwritten", Bytes(129, 'G') + people_records() + Bytes{0x1A},
             "WARNING - Version byte 0x47 is none that a dBASE table carries\n"
             "WARNING - The field list has no end (no header terminator behind it)\n"
             "WARNING - The file ends inside its header of 18247 bytes\n",
             "\tWalking records ....\n\t     records at: none the sizes allow\n" + NOT_SOUND +
                 "\tThe field list is gone too, so tabglean has nothing to salvage. Only a\n"
                 "\tsound table of the same structure (SOUND) can rescue it:\n"
                 "\t\ttabrescue T.DBF SOUND\n\tor by hand:\n"
                 "\t\ttabmend T.DBF SOUND '?'\n" + SUCH_A_TABLE + CHECK_AGAIN},
        // A lost count before a marker amid sound records: nothing tells how many the table holds.
        Kind{"count_lost_before_a_marker_amid_records",
             with_byte(table3(people_slots(), repeat(people_records(), 10), 0), 129 + 3 * 22, 0x1A),
             "WARNING - Stated record count 0 differs from the records present, 3\n"
             "WARNING - An end-of-file marker stands at the start of record 4, with records\n"
             "          behind it\n",
             records_at(PEOPLE_AS_STATED, 3, "an end-of-file marker and 374 bytes behind it",
                        "3 in use, 0 deleted, 0 neither blank nor *") +
                 NOT_SOUND +
                 "\tAn end-of-file marker stands at a record start, yet sound records follow\n"
                 "\tit: nothing shows how many records the table holds, so no count is\n"
                 "\tprinted.\n"
                 "\tWhere you know how many records it holds (COUNT), this sets that count:\n"
                 "\t\ttabmend T.DBF T.DBF COUNT\n" +
                 CHECK_AGAIN},
        Kind{"odd_deletion_flags", with_byte(with_byte(people_table(), 129 + 22, 'X'), 129, '*'),
             "WARNING - 1 record begins with neither a blank nor \"*\", the first is record 2\n",
             "\tWalking records ....\n"
             "\t     records at: header size 129, record size 22, as stated, but do not\n"
             "\t                 line up\n"
             "\t deletion flags: 0 in use, 1 deleted, 1 neither blank nor *\n" +
                 NOT_SOUND +
                 "\tSome records are damaged, or they do not lie where the header says.\n"
                 "\tWhere the header is another table's, a sound table of the same structure\n"
                 "\t(SOUND) rescues it:\n"
                 "\t\ttabrescue T.DBF SOUND\n" +
                 SUCH_A_TABLE + CHECK_AGAIN},
        Kind{"unknown_version_but_consistent", with_byte(people_table(), 0, 0x77),
             "WARNING - Version byte 0x77 is none that a dBASE table carries\n",
             PEOPLE_RECORDS + NOT_SOUND + HEADER_DOES_NOT_AGREE +
                             "\t\ttabrescue T.DBF\n\tor by hand:\n"
                 "\t\ttabglean T.DBF T_SALVAGE.DBF 3 '/?'\n\t\ttabmend T.DBF T_SALVAGE.DBF '?'\n" +
                 SALVAGE_OR_SOUND + CHECK_AGAIN},
        Kind{"foxpro_two_version_kept", with_bytes(with_byte(foxpro_table(), 0, 0xF5), 8, {129, 0}),
             "WARNING - Stated header size 129 differs from where the records start, 392\n",
             records_at("header size 392, record size 22, behind a 263-byte\n\t                 backlink", 2, "nothing",
                        "2 in use, 0 deleted, 0 neither blank nor *") +
                 "\n\t           note: no end-of-file marker behind the last record\n" + NOT_SOUND +
                 BACKLINK_OBSTACLE + CHECK_AGAIN}),
    LabelName{});

// Each kind of damage the stated facts hide, named for what it is.
const std::string SALVAGE_BY_GUESS = "\t\ttabrescue T.DBF\n\tor by hand:\n"
                                     "\t\ttabglean T.DBF T_SALVAGE.DBF 3 '/?'\n\t\ttabmend T.DBF T_SALVAGE.DBF '?'\n";
// The same two records as in PEOPLE_RECORDS, but with "behind the field list" in place of "as
// stated": the page has to say that the sizes were worked out from the fields because those in the
// header did not fit.
const std::string BY_THE_DESCRIPTORS =
    records_at("header size 129, record size 22, behind the field list", 2, "an end-of-file marker",
               "2 in use, 0 deleted, 0 neither blank nor *");

// Damage to one or a few bytes, where the rest of the header still holds. Flipping a bit turns the
// header size 129 into 161 and the record size 22 into 18; an AGE length of 4 in place of 3 makes
// the fields add up to 23. In byte_inserted the extra byte goes in at 129 + 19 * 22 + 5 = 552,
// inside record 20, yet the stretch left out starts at 525, where record 19 begins.
INSTANTIATE_TEST_SUITE_P(
    Hidden, TabcheckKinds,
    ::testing::Values(
        // The stated sizes give way to the descriptors' where only these fit the file.
        Kind{"header_size_bit_flipped", with_byte(people_table(), 8, 129 ^ 32),
             "WARNING - Stated header size 161 differs from where the records start, 129\n",
             BY_THE_DESCRIPTORS + NOT_SOUND + HEADER_DOES_NOT_AGREE + SALVAGE_BY_GUESS + SALVAGE_OR_SOUND + CHECK_AGAIN},
        Kind{"record_size_bit_flipped", with_byte(people_table(), 10, 22 ^ 4),
             "WARNING - Stated record size 18 differs from 1 + the field lengths, 22\n",
             BY_THE_DESCRIPTORS + NOT_SOUND + HEADER_DOES_NOT_AGREE + SALVAGE_BY_GUESS + SALVAGE_OR_SOUND + CHECK_AGAIN},
        // A field length that does not add up to the records' size is damage, not a note.
        Kind{"field_length_off", with_byte(people_table(), 32 + 32 + 16, 4),
             "WARNING - The records are 22 bytes long, 1 + the field lengths is 23: a field\n"
             "          length is off\n",
             records_at(PEOPLE_AS_STATED, 2, "an end-of-file marker", "2 in use, 0 deleted, 0 neither blank nor *") +
                 "\t         values: 100% of 2 sampled parse at record size 22, 50% at\n"
                 "\t                 record size 23\n" +
                 NOT_SOUND +
                 "\tA field's description is damaged, and only a sound table of the same\n"
                 "\tstructure (SOUND) gives it back:\n"
                 "\t\ttabrescue T.DBF SOUND\n"
                 "\tor by hand:\n"
                 "\t\ttabmend T.DBF SOUND '?'\n" +
                 SUCH_A_TABLE + CHECK_AGAIN},
        // The faults that read as the descriptors being gone, named.
        Kind{"terminator_overwritten", with_byte(people_table(), 128, 'X'),
             "WARNING - No header terminator at offset 128, where the header ends: 0x58 stands\n"
             "          there\n",
             PEOPLE_RECORDS + NOT_SOUND + HEADER_DOES_NOT_AGREE + SALVAGE_BY_GUESS + SALVAGE_OR_SOUND + CHECK_AGAIN},
        Kind{"version_read_as_dbase_ii", with_byte(people_table(), 0, 0x02),
             "WARNING - Version byte 0x02 names dBASE II, yet the field list is a dBASE III/IV\n"
             "          one\n",
             PEOPLE_RECORDS + NOT_SOUND + HEADER_DOES_NOT_AGREE + SALVAGE_BY_GUESS + SALVAGE_OR_SOUND + CHECK_AGAIN},
        Kind{"type_byte_bit_flipped", with_byte(people_table(), 32 + 11, 'B'),
             "WARNING - Field 1 NAME: type B, which a dBASE III table does not have\n",
             PEOPLE_RECORDS + NOT_SOUND +
                 "\tA field's description is damaged; the records' values tell what it was.\n\tRescue it with:\n"
                 "\t\ttabrescue T.DBF\n"
                 "\tor, with a sound table of the same structure (SOUND) at hand:\n\t\ttabrescue T.DBF SOUND\n" +
                 SUCH_A_TABLE + CHECK_AGAIN},
        Kind{"type_byte_overwritten", with_byte(people_table(), 32 + 32 + 11, 'Z'),
             "WARNING - Field 2 AGE: type byte 0x5A is no field type, yet more fields follow\n"
             "          it\n",
             PEOPLE_RECORDS + NOT_SOUND +
                 "\tA field's description is damaged, and only a sound table of the same\n"
                 "\tstructure (SOUND) gives it back:\n"
                 "\t\ttabrescue T.DBF SOUND\n"
                 "\tor by hand:\n"
                 "\t\ttabmend T.DBF SOUND '?'\n" +
                 SUCH_A_TABLE + CHECK_AGAIN},
        // A header whose sizes, fields and count all fit the file is the
        // table's: values that do not parse there are named, and condemn nothing.
        Kind{"foreign_header_whose_values_fail",
             table3({slot3("NUM", 'N', 10), slot3("TXT", 'C', 3), slot3("DAT", 'D', 8)}, people_records(), 2), "",
             records_at(PEOPLE_AS_STATED, 2, "an end-of-file marker", "2 in use, 0 deleted, 0 neither blank nor *") +
                 "\t         values: 50% of 4 sampled parse\n"
                 "\n"
                 "\t           note: 2 values do not read as their fields' types say, in\n"
                 "\t                 records that lie where the header says (data damage,\n"
                 "\t                 not the header's): record 1 NUM \"Alice     \", record 2\n"
                 "\t                 NUM \"Bob       \"\n" +
                 SOUND},
        // A byte inserted in the last record: the marker moved on, no partial record to cut. The
        // record before reads whole, yet the byte may have gone into it.
        Kind{"byte_inserted",
             with_inserted(table3(people_slots(), repeat(people_records(), 10), 20), 129 + 19 * 22 + 5, Bytes{' '}),
             "WARNING - 1 byte too many behind the last whole record: likely inserted among\n"
             "          the records, not a partial record\n",
             records_at(PEOPLE_AS_STATED, 20, "2 bytes, likely inserted among the records",
                        "20 in use, 0 deleted, 0 neither blank nor *") +
                 "\t         values: 97% of 40 sampled parse\n"
                 "\n"
                 "\tDamaged stretches, at header size 129 and record size 22 ....\n"
                 "\t  records 19 to 20, bytes 525 to 569: bytes that fit no record, up to\n"
                 "\t    the end\n"
                 "\t  18 records whole, 2 left out in 1 stretch\n"
                 "\t  (a record that reads whole next to damage is left out with it: the\n"
                 "\t   damage may reach into it where nothing shows)\n" +
                 NOT_SOUND +
                 "\tThe records go out of step inside the table, as where bytes are inserted\n"
                 "\tor lost: no header rescue mends that, and no record is cut.\n" +
                 SALVAGE_ADVICE + CHECK_AGAIN}),
    LabelName{});

// The commands are meant to be pasted, so a name with a blank and a semicolon has to come out as
// one quoted word, or the shell would split it and run its second half as a command. Only the
// command lines are searched for, not the whole page.
TEST_F(Tabcheck, CommandsQuoteTheUsersNameAndTheCountMark)
{
    // A count of 9 over two records is damage that tabmend can mend from the table itself, which
    // makes the page print both kinds of command, and a count mark that needs its quotes.
    write("my table;x.dbf", with_byte(people_table(), 4, 9));
    write("-s0.DBF", with_byte(people_table(), 4, 9));
    write("7", Bytes{});  // a one-character name that an unquoted ? would match

    const RunResult quoted = check("my table;x.dbf");
    EXPECT_EQ(quoted.status, 1);
    EXPECT_NE(quoted.out.find("\t\ttabrescue 'my table;x.dbf'\n"), std::string::npos);
    EXPECT_NE(quoted.out.find("\t\ttabmend 'my table;x.dbf' 'my table;x.dbf' '?'\n"), std::string::npos);
    EXPECT_NE(quoted.out.find("\tThen check again: tabcheck 'my table;x.dbf'\n"), std::string::npos);

    // Past "--", a name that begins with "-" is a table.
    const RunResult dashed = run_program(tabcheck_path(), {"--", "-s0"}, dir());
    EXPECT_EQ(dashed.status, 1);
    // The page puts ./ before the name, so that tabmend gets a path and not something that begins
    // like an option. The characters of ./-s0.DBF need no quotes, which is why the name stands
    // bare while the count mark does not.
    EXPECT_NE(dashed.out.find("\t\ttabmend ./-s0.DBF ./-s0.DBF '?'\n"), std::string::npos) << dashed.out;
}

// An earlier rescue's undo file beside the table: a note with the two ways out,
// among the table's own notes.
TEST_F(Tabcheck, NotesAnUndoFileBesideTheTable)
{
    // One note wrapped over three lines at the usual indent. The name is quoted only inside the
    // command, where a shell reads it, and stands plain in the sentence about removing the file.
    // There is no blank line in front, because the cases below put one before their first note
    // only.
    const std::string undo_note =
        "\t           note: an undo file of an earlier rescue lies beside it:\n"
        "\t                 tabrescue --undo 'my T.DBF' takes the rescue back;\n"
        "\t                 removing my T.DBF.undo keeps it\n";
    const Bytes undo_file = bytes_of("tabrescue undo file 1\n");
    // Two tables: one with nothing else to note, and one without its end-of-file marker, whose own
    // note has to come first. Both rounds write the same file names, the second over the first,
    // and both expect status 0: an undo file left lying there is no damage.
    for (const auto& [table, notes] :
         {std::pair<Bytes, std::string>{people_table(), "\n" + undo_note},
          {cut(people_table(), 173), "\n\t           note: no end-of-file marker behind the last record\n" + undo_note}}) {
        write("my T.DBF", table);
        write("my T.DBF.undo", undo_file);
        const RunResult run = check("my T");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, CHECK_BANNER);
        const auto at = run.out.find("\tWalking records ....\n");
        ASSERT_NE(at, std::string::npos) << run.out;
        // The whole table has 174 bytes; cutting it at 173 takes away just the marker, so nothing
        // is left behind the records.
        const std::string left_over = table.size() == 174 ? "an end-of-file marker" : "nothing";
        EXPECT_EQ(run.out.substr(at),
                  records_at(PEOPLE_AS_STATED, 2, left_over, "2 in use, 0 deleted, 0 neither blank nor *") + notes + SOUND);
        EXPECT_EQ(read("my T.DBF"), table);
        EXPECT_EQ(read("my T.DBF.undo"), undo_file);
    }
}

TEST_F(Tabcheck, NoControlByteOfTheTableReachesTheTerminal)
{
    // Overwrites the first field's name, which starts right behind the 32-byte intro, with an
    // escape sequence that would set a terminal's title. Its 10 bytes fit the 11 of a name, so the
    // type and the length of the field stay as they were and the list still reads C 10 0.
    write("T.DBF", with_bytes(people_table(), 32, bytes_of("\x1B]0;owned\x07")));
    const RunResult named = check("T");
    EXPECT_EQ(named.status, 1);  // a control byte in a name is damage, named as visibly
    EXPECT_NE(named.err.find("WARNING - Field 1 \\x1B]0;owned\\x07: its name holds a byte that no field name has\n"), std::string::npos)
        << named.err;
    EXPECT_NE(named.out.find("\t       1  \\x1B]0;owned\\x07 C  10  0\n"), std::string::npos) << named.out;

    // Every byte value in every slot: the output holds no control byte but tab and line feed.
    Bytes garbage = intro3(0, 0, 0, 0x77);
    // Because 37 is odd, the products run through all 256 remainders before any repeats, so each
    // stretch of 256 bytes holds every byte value once, and 4096 bytes make 16 such stretches. The
    // bytes are the same on each run.
    for (int i = 0; i < 4096; ++i) {
        garbage.push_back(static_cast<std::uint8_t>((i * 37 + 11) % 256));
    }
    write("G.DBF", garbage);
    const RunResult run = check("G");
    for (const char c : run.out + run.err) {
        // Where char is signed, a byte from 0x80 up would be a negative number, pass for less than
        // 0x20, and miss the upper range tested on the next line.
        const auto byte = static_cast<unsigned char>(c);
        // The range from 0x7F to 0x9F is DEL and the C1 controls, which some terminals obey just
        // as they do an escape sequence. The exit status is left open here, since only what gets
        // printed matters for such a file.
        const bool control = byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
        EXPECT_TRUE(!control || byte == '\t' || byte == '\n') << "control byte " << static_cast<int>(byte);
    }
}

// A file cut inside a record behind a count that is right: the cut is the
// one thing to mend, and no tabmend is printed that would change nothing.
TEST_F(Tabcheck, ACutBehindARightCountIsOnlyTheCut)
{
    Bytes table = people_table();
    // Makes sure that the byte taken off next is the marker and not data. It has to go, because
    // the nine bytes added would otherwise lie behind an end-of-file marker and be noted as such,
    // not read as the beginning of a third record.
    ASSERT_EQ(table.back(), 0x1A);
    table.pop_back();
    table = table + bytes_of(" Cy      ");  // 9 bytes of a third record, the count still 2
    write("T.DBF", table);
    const RunResult run = check("T");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, CHECK_BANNER + "WARNING - A partial record of 9 bytes at the end\n");
    const auto at = run.out.find("\n\t        verdict: ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // Compared from the verdict to the end, so a tabmend line among the steps by hand would fail
    // the test. The cut is at 129 + 2 * 22 = 173, where the two whole records end, and the marker
    // is then written anew.
    EXPECT_EQ(run.out.substr(at), NOT_SOUND +
                                      "\tThe header is sound; a partial record ends the file. Rescue it with:\n"
                                      "\t\ttabrescue T.DBF\n"
                                      "\tor by hand:\n"
                                      "\t\ttruncate -s 173 T.DBF\n"
                                      "\t\tprintf '\\032' >> T.DBF\n" +
                                      CHECK_AGAIN);
    // The brief form in full: one line for the table, with the damage and the first command, then
    // the totals. They are printed even for a single table, in which case the word is "table", not
    // "tables".
    const RunResult brief = run_program(tabcheck_path(), {"-q", "T"}, dir());
    EXPECT_EQ(brief.out, "T.DBF: not sound: a partial record at the end; rescue: tabrescue T.DBF\n"
                         "1 table: 0 sound, 1 not sound, 0 unreadable or not tables\n");
    EXPECT_BYTES_EQ(read("T.DBF"), table);
}

// Files that get no verdict: they cannot be opened or read, are dBASE 7 tables, or are not tables
// at all. All of them end with status 2 and one message on standard error, and standard output
// stops after "Reading header", so no rescue is offered for something that tabcheck did not
// understand.
TEST_F(Tabcheck, UnreadableAndForeignTablesAreFatal)
{
    // A directory tells the failures apart: opening it succeeds and reading it fails, so the line
    // about reading the header is already out when the error comes. With the missing file NONE the
    // opening fails and standard output stays empty.
    std::filesystem::create_directory(path("DIR.DBF"));
    write("TINY.DBF", Bytes(15, 3));
    // dBASE 7: a 68-byte intro and 48-byte descriptors, header size 117.
    const Bytes dbase7 = Bytes{0x04} + Bytes(7, 0) + Bytes{117, 0} + Bytes(58, 0) + bytes_of("NAME") +
                         Bytes(28, 0) + bytes_of("C") + Bytes(15, 0) + Bytes{0x0D};
    write("SEVEN.DBF", dbase7);
    write("SEVENM.DBF", with_byte(dbase7, 0, 0x8C));
    // As dBASE 7 writes a memo table: a block of field properties behind the
    // terminator, header 869 for 10 fields.
    Bytes descriptors;
    // Each descriptor takes 48 bytes: a name of 32, the type, the length 10, and 14 more. Ten of
    // them behind the 68-byte intro, with the terminator and 320 bytes of properties, give 68 +
    // 480 + 1 + 320 = 869, which the header states as 0x65, 0x03, low byte first.
    for (int k = 0; k < 10; ++k) {
        const Bytes name{'F', static_cast<std::uint8_t>('0' + k)};
        descriptors = descriptors + name + Bytes(30, 0) + bytes_of("C") + Bytes{10} + Bytes(14, 0);
    }
    const Bytes properties = Bytes{0x8C} + Bytes(7, 0) + Bytes{0x65, 0x03} + Bytes(58, 0) + descriptors + Bytes{0x0D} +
                             Bytes(320, 0x01) + bytes_of(" ") + Bytes(100, 'x') + Bytes{0x1A};
    write("PROPS.DBF", properties);
    write("EMPTY.DBF", {});
    write("NOTES.DBF", bytes_of("Orders to ship this week:\n  Ann, 3 boxes\n  Bob, 1 box\nCall Cy first.\n"));
    // The first eight bytes are the signature that every PNG file begins with, and the message
    // names the kind of file by them. What follows is filler, not a picture that could be opened.
    write("PICTURE.DBF", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A} + Bytes(200, 0x07));
    // No byte a flag holds, so no record start anywhere; large enough that
    // records of any size would show, behind a header of any size.
    Bytes noise;
    // The values run from 0x80 to 0xDF, so there is no blank, asterisk or end-of-file marker among
    // them. A 16-bit header size reaches 65535 at most, so with 70000 bytes on top more than a
    // mebibyte still lies behind the longest header that could be stated.
    for (int i = 0; i < (1 << 20) + 70000; ++i) {
        noise.push_back(static_cast<std::uint8_t>(0x80 + (i * 37) % 0x60));
    }
    write("NOISE.DBF", noise);
    // Small files with no version byte, no field list and no record pace:
    // a text of one line, and random bytes.
    write("LINE.DBF", bytes_of("Remember to call the bank about the papers, then pick up the children at four.\n"));
    Bytes random;
    // A fixed seed gives the same 5000 bytes on each run, so a failure can be repeated. The
    // multiplication is meant to wrap, which is well defined for unsigned numbers. Bits 23 to 30
    // are used because the low bits of such a generator repeat after very few steps.
    for (std::uint32_t x = 12345; random.size() < 5000;) {
        x = x * 1103515245U + 12345U;
        random.push_back(static_cast<std::uint8_t>(x >> 23));
    }
    write("RANDOM.DBF", random);
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    };
    // In each case out is the whole of standard output, while err leaves off the banner, which the
    // loop puts in front. The dBASE 7 tables have a message of their own: they are recognised as
    // tables, just not ones that can be checked, and the PROPS file has to be known as one in
    // spite of its longer header.
    for (const Case& c :
         {Case{{}, "", CHECK_USAGE}, Case{{"NONE"}, "", "Unable to open -> NONE.DBF\n  No such file or directory\n"},
          Case{{"DIR"}, "\tReading header ....\n", "Unable to read header from -> DIR.DBF\n  Is a directory\n"},
          Case{{"TINY"}, "\tReading header ....\n", "Unable to read header length from -> TINY.DBF\n"},
          Case{{"SEVEN"}, "\tReading header ....\n",
               "Unable to check a dBASE 7 table, which these tools do not rescue -> SEVEN.DBF\n"},
          Case{{"SEVENM"}, "\tReading header ....\n",
               "Unable to check a dBASE 7 table, which these tools do not rescue -> SEVENM.DBF\n"},
          Case{{"PROPS"}, "\tReading header ....\n",
               "Unable to check a dBASE 7 table, which these tools do not rescue -> PROPS.DBF\n"},
          // Files that are no table at all: said so, with no rescue offered.
          Case{{"EMPTY"}, "\tReading header ....\n",
               "Unable to check: not a dBASE table (it is empty) -> EMPTY.DBF\n"},
          Case{{"NOTES"}, "\tReading header ....\n",
               "Unable to check: not a dBASE table (it holds text) -> NOTES.DBF\n"},
          Case{{"PICTURE"}, "\tReading header ....\n",
               "Unable to check: not a dBASE table (it is a PNG picture) -> PICTURE.DBF\n"},
          Case{{"NOISE"}, "\tReading header ....\n",
               "Unable to check: not a dBASE table (no fields, no records) -> "
               "NOISE.DBF\n"},
          Case{{"LINE"}, "\tReading header ....\n",
               "Unable to check: not a dBASE table (it holds text) -> LINE.DBF\n"},
          Case{{"RANDOM"}, "\tReading header ....\n",
               "Unable to check: not a dBASE table (no fields, no records) -> "
               "RANDOM.DBF\n"}}) {
        // The cases share one loop, so a failure needs the file's name to be traced to its case.
        // The first case has no arguments, and taking its element 0 would be out of bounds.
        SCOPED_TRACE(c.arguments.empty() ? "no argument" : c.arguments[0]);
        const RunResult run = run_program(tabcheck_path(), c.arguments, dir());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, CHECK_BANNER + c.err);
    }
    EXPECT_EQ(read("TINY.DBF"), Bytes(15, 3));
    EXPECT_EQ(read("SEVEN.DBF"), dbase7);
    // Over many tables each is the state of its own, a picture's as a text's.
    const RunResult brief = run_program(tabcheck_path(), {"-q", "PICTURE", "LINE", "RANDOM"}, dir());
    EXPECT_EQ(brief.status, 2);
    // In this form the reason goes to standard output, on the line of its file, and not to
    // standard error as on the page. A file that is no table does not stop the run: the two after
    // it get their lines, and all three are counted in the totals.
    EXPECT_EQ(brief.out, "PICTURE.DBF: not a dBASE table: it is a PNG picture\n"
                         "LINE.DBF: not a dBASE table: it holds text\n"
                         "RANDOM.DBF: not a dBASE table: no fields, no records\n"
                         "3 tables: 0 sound, 0 not sound, 3 unreadable or not tables\n");
    EXPECT_EQ(brief.err, "");  // -q: no banner
    // One state for every file that is no table, a picture's as an empty file's.
    const RunResult json = run_program(tabcheck_path(), {"--json", "PICTURE", "EMPTY"}, dir());
    const JsonFields fields = json_fields(json.out);
    EXPECT_EQ(json.status, 2);
    // The number is the file's place on the command line, as each table gets an object of its own.
    // The state is the same for both files, and the reason stands in a separate field, so a script
    // can test the one without reading the other.
    for (const auto& [at, why] : {std::pair<std::string, std::string>{"0", "it is a PNG picture"},
                                  std::pair<std::string, std::string>{"1", "it is empty"}}) {
        EXPECT_EQ(json_text_of(fields, at + ".state"), "not_a_table") << json.out;
        EXPECT_EQ(json_text_of(fields, at + ".not_a_table"), why) << json.out;
        EXPECT_EQ(fields.at(at + ".exit_status"), "2") << json.out;
    }
}

// ---- the printed rescues, run as a user pastes them ---------------------------

struct RoundTrip {
    const char* label;
    // Has to be damage that tabcheck reports with status 1 and with at least one command,
    // otherwise the test stops before any rescue is run.
    Bytes damaged;
    Bytes rescued;    // every byte of the table after the printed commands
    // Written as S.DBF when it is not empty. In the cases that use it, it is a table with the
    // right header and no records, which is enough, since only its header is wanted.
    Bytes sound = {}; // SOUND, where the rescue needs one
    // Written as T.DBT. The memo cases need it, because a table with memo fields and no memo file
    // beside it would not pass the second check.
    Bytes memo = {};
};

class TabcheckRescues : public Tabcheck, public ::testing::WithParamInterface<RoundTrip> {};

// Follows the advice the way a user would: check the table, take the commands off the page, run
// them through sh in the same folder, and check again. The tests above pin the wording; this one
// shows that the words do what they promise, down to the last byte of the table.
TEST_P(TabcheckRescues, PrintedCommandsRestoreTheTable)
{
    const RoundTrip& r = GetParam();
    write("T.DBF", r.damaged);
    if (!r.sound.empty()) {
        write("S.DBF", r.sound);
    }
    if (!r.memo.empty()) {
        write("T.DBT", r.memo);
    }
    const RunResult first = check("T");
    ASSERT_EQ(first.status, 1) << first.out;
    const PrintedRescue rescue = printed_rescue(first.out);
    // An empty list would run nothing, and the test would then fail only on the bytes further
    // down, which says less than the page without commands that is shown here.
    ASSERT_FALSE(rescue.commands.empty()) << first.out;

    // The page can only say SOUND for a table it does not know, so the runner is told which file
    // is meant. The name is passed in each case, also where no such file was written.
    const RunResult steps = run_printed_rescue(rescue, dir(), "S.DBF");
    ASSERT_EQ(steps.status, 0) << steps.out << steps.err;
    EXPECT_EQ(read("T.DBF"), r.rescued);
    // Matching bytes alone would not prove that tabcheck agrees with its own advice. The second
    // run has to end with status 0, so a rescue that leaves a warning behind fails even where the
    // bytes are those the case expects.
    const RunResult again = check("T");
    EXPECT_EQ(again.status, 0) << again.out << again.err;
}

// The expected bytes are not always those from before the damage. A table cut at 160 bytes keeps
// one record: 129 + 22 = 151 bytes with the count set to 1, and a new marker. A zeroed intro
// rebuilt from the field list gets the intro that salvaged_intro builds, while header_overwritten
// gets the sound table's header and is whole again. The padded dBASE II case shows that the 1256
// bytes behind the marker are left in place.
INSTANTIATE_TEST_SUITE_P(
    Printed, TabcheckRescues,
    ::testing::Values(
        RoundTrip{"count_zero", with_byte(people_table(), 4, 0), people_table()},
        RoundTrip{"cut_inside_a_record", cut(people_table(), 129 + 22 + 9),
                  with_byte(cut(people_table(), 129 + 22), 4, 1) + Bytes{0x1A}},
        RoundTrip{"intro_zeroed", zero_intro(people_table()),
                  with_bytes(people_table(), 0, salvaged_intro(3, 2, 129, 22))},
        RoundTrip{"names_with_bytes_behind_nul_intro_zeroed", zero_intro(names_behind_nul_table()),
                  with_bytes(names_behind_nul_table(), 0, salvaged_intro(3, 2, 129, 22))},
        RoundTrip{"memo_intro_zeroed", zero_intro(memo_table(0x83)),
                  with_bytes(memo_table(0x83), 0, salvaged_intro(0x83, 2, 97, 21)), {}, dbt_iii()},
        RoundTrip{"memo_dbase_iv_intro_zeroed", zero_intro(memo_table(0x8B)),
                  with_bytes(memo_table(0x8B), 0, salvaged_intro(0x8B, 2, 97, 21)), {}, dbt_iv()},
        RoundTrip{"dbase_ii_intro_zeroed", zero_intro2(ii_table()), ii_salvaged()},
        RoundTrip{"foxpro_intro_zeroed", zero_intro(foxpro_table()), foxpro_table(),
                  table3_with(0x30, people_slots(), Bytes(263, 0), {}, 0, {})},
        RoundTrip{"dbase_ii_padded_intro_zeroed", zero_intro2(ii_table() + Bytes(2048 - 792, 0x5A)),
                  ii_salvaged() + Bytes(2048 - 792, 0x5A)},
        RoundTrip{"record_size_1_intro_zeroed",
                  zero_intro(intro3(3, 33, 1) + Bytes{0x0D} + bytes_of("   ") + Bytes{0x1A}),
                  salvaged_intro(3, 3, 33, 1) + Bytes{0x0D} + bytes_of("   ") + Bytes{0x1A}},
        RoundTrip{"header_of_32n_plus_34_intro_zeroed",
                  zero_intro(table3_with(3, people_slots(), {0}, people_records(), 2, {0x1A})),
                  table3_with(3, people_slots(), {0}, people_records(), 2, {0x1A}),
                  table3_with(3, people_slots(), {0}, {}, 0, {0x1A})},
        RoundTrip{"header_overwritten", Bytes(129, 'G') + people_records() + Bytes{0x1A}, people_table(),
                  table3(people_slots(), {}, 0)}),
    LabelName{});

}  // namespace
}  // namespace tabkit::test
