// tabglean run end to end: both streams, exit status and every byte of both files.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "run_program.h"
#include "table_fixture.h"

namespace tabkit::test {
namespace {

// Runs the tabglean program in a scratch directory and checks how it rebuilds a table header from
// a damaged file. A test builds field slots, writes them behind a wrecked intro as BAD.DBF, runs
// the program through glean, and derives the expected listing, summary and output bytes from those
// slots or from fixture data. The program offers the slots in file order until an answer, a guess,
// the end of the file or a size limit ends the list. Page pauses and warnings are expected on the
// error stream, the listing and questions on standard output. Helpers that build slots and helpers
// that predict the output share names, lengths and decimals, so they have to change together.
class Tabglean : public ScratchTest {
protected:
    // The input text becomes the standard input of the program. The default is empty, so a test
    // that passes none also shows that the run gets through its questions or pauses at end of
    // input.
    RunResult glean(const std::vector<std::string>& arguments, const std::string& input = "")
    {
        RunOptions options;
        options.input = input;
        return run_program(tabglean_path(), arguments, dir(), options);
    }

    RunResult glean(const std::vector<std::string>& arguments, const RunOptions& options)
    {
        return run_program(tabglean_path(), arguments, dir(), options);
    }
};

TEST_F(Tabglean, AskingModeCopiesAcceptedSlotsExactly)
{
    const Bytes bad = people_with_wrecked_intro();
    write("BAD.DBF", bad);

    // One line answers one question: "y", the empty line and "yes" accept slots 1 to 3, and "n"
    // rejects slot 4, which ends the list.
    const RunResult run = glean({"BAD", "OUT", "3"}, "y\n\nyes\nn\n");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, GLEAN_BANNER);
    // The full text is written out here instead of being put together by the fixture helpers, so
    // wording and column widths are pinned independently of them. The record size is 1 + 10 + 3 +
    // 8 = 22, the extra byte being the deletion mark in front of each record.
    EXPECT_EQ(run.out,
              "\tReading damaged header ....\n"
              "\tSelecting fields ....\n"
              "\t       1  NAME       C  10  0\n"
              "\tIs this a field? (Y/n) "
              "\t       2  AGE        N   3  0\n"
              "\tIs this a field? (Y/n) "
              "\t       3  BORN       D   8  0\n"
              "\tIs this a field? (Y/n) "
              "\t       4  (blank)       57 57\n"
              "\tIs this a field? (Y/n) "
              "\tWriting new header intro ....\n"
              "\n"
              "\tFixed header name: OUT.DBF\n"
              "\t             type: dBASE III\n"
              "\t      Header size: 129\n"
              "\t     Total fields: 3\n"
              "\t      Record size: 22\n");
    // 130 bytes: intro with header size 129, three slots, terminator at 128, EOF at 129.
    const auto slots = people_slots();
    const Bytes expected = fixed_intro3(129, 22) + slots[0] + slots[1] + slots[2] + Bytes{0x0D, 0x1A};
    EXPECT_BYTES_EQ(read("OUT.DBF"), expected);
    EXPECT_EQ(read("OUT.DBF").size(), 130U);
    // The damaged table is input only and has to come through the run byte for byte.
    EXPECT_BYTES_EQ(read("BAD.DBF"), bad);
}

// With a fourth argument the program asks nothing. It takes slots while the name field holds a
// terminating NUL, so the slot behind BORN ends the list and is not even listed, unlike in asking
// mode.
TEST_F(Tabglean, GuessModeEndsAtUnterminatedName)
{
    const Bytes bad = people_with_wrecked_intro();
    write("BAD.DBF", bad);

    const RunResult run = glean({"BAD", "OUT", "4", "/?"});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, GLEAN_BANNER);
    // The third argument changes the type name in the summary, but dBASE III and IV share one
    // header layout, so the same fixture builds the expected bytes for both.
    EXPECT_EQ(run.out, GLEAN_START + PEOPLE_LINES[0] + PEOPLE_LINES[1] + PEOPLE_LINES[2] +
                           glean_summary("OUT.DBF", "dBASE IV", 129, 3, 22));
    EXPECT_BYTES_EQ(read("OUT.DBF"), header_only3(people_slots()));
    EXPECT_BYTES_EQ(read("BAD.DBF"), bad);
}

TEST_F(Tabglean, SameInputGivesSameBytesWhateverTheDate)
{
    write("BAD.DBF", people_with_wrecked_intro());
    // ASSERT stops the test when a run fails, since comparing output files that were not written
    // would say nothing.
    ASSERT_EQ(glean({"BAD", "ONE", "3", "x"}).status, 0);
    ASSERT_EQ(glean({"BAD", "TWO", "3", "x"}).status, 0);
    EXPECT_BYTES_EQ(read("ONE.DBF"), read("TWO.DBF"));
}

// The first rejection ends the list, so accepted is one less than listed when some line rejects,
// and equal to it when the end of the file stops the scan.
struct AnswerCase {
    const char* label;
    std::string input;
    std::size_t listed;    // slots listed, each with its question
    std::size_t accepted;  // of those, written
};

class TabgleanAnswers : public Tabglean, public ::testing::WithParamInterface<AnswerCase> {};

// Expected output is computed from the two counts alone. With four accepted slots the header size
// is 32 * 4 + 33 = 161 and the record size 1 + 10 + 3 + 8 + 57 = 79, because the terminator slot
// is then taken as a field of length 57.
TEST_P(TabgleanAnswers, FirstCharacterOfEachWholeLineDecides)
{
    const AnswerCase& c = GetParam();
    Bytes bad = people_with_wrecked_intro();
    // Cutting the file at 160 bytes makes its end stop the scan when all four slots are accepted.
    // With more bytes behind them, further slots would be listed and the counts in the cases would
    // not hold.
    bad.resize(32 + 3 * 32 + 32);  // the people slots and the terminator slot, no more
    write("BAD.DBF", bad);

    const RunResult run = glean({"BAD", "OUT", "3"}, c.input);

    std::string out = GLEAN_START;
    for (std::size_t i = 0; i < c.listed; ++i) {
        out += PEOPLE_LINES[i] + QUESTION;
    }
    std::vector<Bytes> slots;
    unsigned record_size = 1;
    for (std::size_t i = 0; i < c.accepted; ++i) {
        // Slots are cut out of the damaged bytes themselves, since an accepted slot has to reach
        // the output unchanged. Slot i spans bytes 32 + 32 * i to 64 + 32 * i.
        slots.push_back(Bytes(bad.begin() + static_cast<long>(32 + 32 * i),
                              bad.begin() + static_cast<long>(64 + 32 * i)));
        // Byte 16 of a III/IV slot is the field length.
        record_size += slots.back()[16];
    }
    // The 33 stands for the 32 intro bytes and the single terminator byte behind the slots.
    out += glean_summary("OUT.DBF", "dBASE III", 32 * static_cast<unsigned>(c.accepted) + 33,
                         static_cast<unsigned>(c.accepted), record_size);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, GLEAN_BANNER);
    EXPECT_EQ(run.out, out);
    EXPECT_BYTES_EQ(read("OUT.DBF"), header_only3(slots));
}

// Only the first character of a line counts: " n" begins with a blank and accepts, while "nothing
// of it" rejects. The line of 100000 letters has to be consumed as one answer; if it were read in
// pieces, the rest would answer later questions and more than two slots would be listed. A last
// line without a line feed still counts, and once input has ended the remaining slots are
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Answers, TabgleanAnswers,
    ::testing::Values(
        AnswerCase{"empty_lines_accept", "\n\n\nn\n", 4, 3},
        AnswerCase{"n_rejects_first", "n\n", 1, 0},
        AnswerCase{"capital_n_rejects", "N\n", 1, 0},
        AnswerCase{"n_then_anything_rejects", "nothing of it\n", 1, 0},
        AnswerCase{"blank_before_n_accepts", " n\n n\n n\nno\n", 4, 3},
        AnswerCase{"other_letters_accept", "Y\nx\nyes\nNo", 4, 3},
        AnswerCase{"long_line_consumed_whole", std::string(100000, 'y') + "\nn\n", 2, 1},
        AnswerCase{"last_line_without_line_feed", "\nn", 2, 1},
        AnswerCase{"end_of_input_accepts_the_rest", "\n\n", 4, 4},
        AnswerCase{"no_input_at_all_accepts", "", 4, 4}),
    LabelName{});

// A dBASE II damaged table: wrecked intro, then `slots` slots and records.
Bytes bad_ii(const std::vector<Bytes>& slots)
{
    // The dBASE II intro has 8 bytes and a slot 16, so slot i starts at 8 + 16 * i. Callers append
    // the terminator and whatever follows it.
    Bytes bad(8, 0xEE);
    for (const auto& slot : slots) {
        bad = bad + slot;
    }
    return bad;
}

// Slot i gets the name F(i + 1) and the length i + 1. The lengths all differ, so a dropped slot
// changes the record size: count slots give 1 + count * (count + 1) / 2. The length is stored in
// one byte, which limits count to 255.
std::vector<Bytes> named_ii_slots(unsigned count)
{
    std::vector<Bytes> slots;
    for (unsigned i = 0; i < count; ++i) {
        slots.push_back(slot2(std::string("F").append(std::to_string(i + 1)), 'C', static_cast<std::uint8_t>(i + 1)));
    }
    return slots;
}

// Names are rebuilt from the position instead of being read from the slot, so this fits only slots
// made by named_ii_slots, apart from blank ones. Type, length and decimals do come from the slot,
// at bytes 11, 12 and 15.
std::string ii_listing(const std::vector<Bytes>& slots)
{
    std::string out;
    for (unsigned i = 0; i < slots.size(); ++i) {
        // A name that starts with NUL or with the terminator byte 0x0D is shown as blank.
        const bool blank = slots[i][0] == 0 || slots[i][0] == 0x0D;
        out += listing_line(i + 1, blank ? "(blank)" : std::string("F").append(std::to_string(i + 1)),
                            static_cast<char>(slots[i][11]), slots[i][12], slots[i][15]);
    }
    return out;
}

// Blank slots count towards the record size and are written like the others. Nothing is padded
// when there are fewer than 32 slots. The terminator is a parameter because it is not 0x0D in
// every case.
Bytes ii_output(const std::vector<Bytes>& slots, std::uint8_t terminator)
{
    unsigned record_size = 1;
    Bytes all_slots;
    for (const auto& slot : slots) {
        record_size += slot[12];
        all_slots = all_slots + slot;
    }
    return fixed_intro2(static_cast<std::uint16_t>(record_size)) + all_slots +
           Bytes{terminator, 0x1A};
}

// For dBASE II both argument lists give the same result: no question is asked, and the listing
// pauses once after slot 20. The single line feed on input answers that pause.
TEST_F(Tabglean, DbaseTwoTakesAll32SlotsAndPausesOnce)
{
    std::vector<Bytes> slots = named_ii_slots(32);
    const Bytes bad = bad_ii(slots) + Bytes{0x0D} + Bytes(100, 'r');  // records not read
    write("BAD.DBF", bad);

    // The second pass finds OUT.DBF from the first already in place and has to replace it without
    // any extra message.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"BAD", "OUT", "2"}, {"BAD", "OUT", "2", "/?"}}) {
        SCOPED_TRACE(std::to_string(arguments.size()) + " arguments");
        const RunResult run = glean(arguments, "\n");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, GLEAN_BANNER + PAGE_PROMPT);
        // 1 + (1 + 2 + ... + 32) = 529
        EXPECT_EQ(run.out, GLEAN_START + ii_listing(slots) +
                               glean_summary("OUT.DBF", "dBASE II", 521, 32, 529));
        const Bytes out = read("OUT.DBF");
        EXPECT_EQ(out, ii_output(slots, 0x0D));
        EXPECT_EQ(out.size(), 522U);
        // The terminator sits right behind the slots, at 8 + 32 * 16 = 520, which makes the header
        // 521 bytes; the EOF marker brings the file to 522.
        EXPECT_EQ(out[520], 0x0D);
        EXPECT_BYTES_EQ(read("BAD.DBF"), bad);
    }
}

TEST_F(Tabglean, DbaseTwoBlankSlotsCountInRecordSizeOnly)
{
    std::vector<Bytes> slots = named_ii_slots(7);
    // The remaining 25 slots alternate between the two kinds of blank name, 0x00 at even positions
    // and 0x0D at odd ones. Each has length 2, so their share of the record size can be seen.
    for (unsigned i = 7; i < 32; ++i) {
        Bytes blank = slot2("", 'C', 2);
        blank[0] = i % 2 == 0 ? 0x00 : 0x0D;
        slots.push_back(blank);
    }
    write("BAD.DBF", bad_ii(slots) + Bytes{0x0D});

    // No input is given although the listing pauses, so the pause has to end at end of input.
    const RunResult run = glean({"BAD", "OUT", "2"});

    EXPECT_EQ(run.status, 0);
    // No count warning is expected although only 7 fields are named, since all 32 slots were
    // present in the file.
    EXPECT_EQ(run.err, GLEAN_BANNER + PAGE_PROMPT);
    // 1 + (1 + ... + 7) + 25 * 2 = 79
    EXPECT_EQ(run.out, GLEAN_START + ii_listing(slots) +
                           glean_summary("OUT.DBF", "dBASE II", 521, 7, 79));
    // All 32 slots are expected in the output, blank ones included, and the terminator is 0x00
    // although the damaged file has 0x0D in that place.
    EXPECT_BYTES_EQ(read("OUT.DBF"), ii_output(slots, 0x00));
}

TEST_F(Tabglean, DbaseTwoWithTwentySlotsWarnsAndLeavesTerminatorZero)
{
    const std::vector<Bytes> slots = named_ii_slots(20);
    write("BAD.DBF", bad_ii(slots));

    const RunResult run = glean({"BAD", "OUT", "2"}, "\n");

    // Exactly 20 slots already trigger the pause, even though no slot follows.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, GLEAN_BANNER + PAGE_PROMPT +
                           "WARNING - Found 20 fields, number of fields may be incorrect\n");
    // The summary gives the fixed dBASE II header size of 521 whatever the number of slots. The
    // record size is 1 + 20 * 21 / 2 = 211.
    EXPECT_EQ(run.out, GLEAN_START + ii_listing(slots) +
                           glean_summary("OUT.DBF", "dBASE II", 521, 20, 211));
    EXPECT_BYTES_EQ(read("OUT.DBF"), ii_output(slots, 0x00));
    // The file is shorter than the header size in the summary: 8 intro bytes, 20 * 16 slot bytes,
    // terminator and EOF marker make 330.
    EXPECT_EQ(read("OUT.DBF").size(), 330U);
}

TEST_F(Tabglean, EmptyBadFilesGiveEmptyHeaders)
{
    // A file without a single byte is not an error. It yields no fields, a count warning and a
    // record size of 1, the deletion mark alone.
    write("BAD.DBF", {});
    RunResult run = glean({"BAD", "OUT", "2"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, GLEAN_BANNER +
                           "WARNING - Found 0 fields, number of fields may be incorrect\n");
    EXPECT_EQ(run.out, GLEAN_START + glean_summary("OUT.DBF", "dBASE II", 521, 0, 1));
    EXPECT_BYTES_EQ(read("OUT.DBF"), fixed_intro2(1) + Bytes{0x00, 0x1A});

    // An intro and a partial slot: nothing is listed.
    write("BAD.DBF", Bytes(32 + 31, 'x'));
    // One byte is missing for a whole slot, so no question comes up and the run needs no input.
    // Unlike dBASE II, type III gives no warning for zero fields.
    run = glean({"BAD", "OUT", "3"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, GLEAN_BANNER);
    EXPECT_EQ(run.out, GLEAN_START + glean_summary("OUT.DBF", "dBASE III", 33, 0, 1));
    EXPECT_BYTES_EQ(read("OUT.DBF"), fixed_intro3(33, 1) + Bytes{0x0D, 0x1A});
    EXPECT_EQ(read("OUT.DBF").size(), 34U);
}

// A III/IV bad file of `count` terminated slots named F1, F2, ... then one
// whose name field is full, which ends a guess.
Bytes bad_iii_slots(unsigned count, std::uint8_t length, std::vector<Bytes>* slots_out = nullptr)
{
    Bytes bad(32, 0xEE);
    for (unsigned i = 0; i < count; ++i) {
        Bytes slot = slot3(std::string("F").append(std::to_string(i + 1)), 'N', length, 2);
        // The closing slot is left out of slots_out, so the collected slots are just what a guess
        // should write.
        if (slots_out != nullptr) {
            slots_out->push_back(slot);
        }
        bad = bad + slot;
    }
    // UNTERMINATE has 11 characters and fills the name field, leaving no room for the NUL. The 64
    // bytes behind it stand for records that the scan should not reach.
    return bad + slot3("UNTERMINATE", 'C', 1) + Bytes(64, 'r');
}

// Has to follow bad_iii_slots in names, type N and 2 decimals; only the count and the length are
// passed in.
std::string iii_listing(unsigned count, unsigned length)
{
    std::string out;
    for (unsigned i = 0; i < count; ++i) {
        out += listing_line(i + 1, std::string("F").append(std::to_string(i + 1)), 'N', length, 2);
    }
    return out;
}

// Pauses come after slots 20 and 40, so 45 / 20 = 2 prompts and two line feeds to answer them. The
// record size is 1 + 45 * 4 = 181.
TEST_F(Tabglean, GuessModePausesAfterEveryTwentySlots)
{
    std::vector<Bytes> slots;
    write("BAD.DBF", bad_iii_slots(45, 4, &slots));

    const RunResult run = glean({"BAD", "OUT", "4", "guess"}, "\n\n");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, GLEAN_BANNER + page_prompts(2));
    EXPECT_EQ(run.out, GLEAN_START + iii_listing(45, 4) +
                           glean_summary("OUT.DBF", "dBASE IV", 45 * 32 + 33, 45, 181));
    EXPECT_BYTES_EQ(read("OUT.DBF"), header_only3(slots));
}

// The question after each slot already holds the listing, so 26 listed slots bring no prompt. A
// pause here would also swallow an answer line and shift the ones after it.
TEST_F(Tabglean, AskingModeNeverPauses)
{
    write("BAD.DBF", bad_iii_slots(25, 1));
    const RunResult run = glean({"BAD", "OUT", "4"}, std::string(25, '\n') + "n\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, GLEAN_BANNER);
    std::string out = GLEAN_START;
    for (unsigned i = 0; i < 25; ++i) {
        out += listing_line(i + 1, std::string("F").append(std::to_string(i + 1)), 'N', 1, 2) + QUESTION;
    }
    // The name has no NUL, so the listing runs on into the type byte and shows UNTERMINATEC. This
    // slot is rejected by the "n", which leaves 25 fields and a record size of 26.
    out += listing_line(26, "UNTERMINATEC", 'C', 1, 0) + QUESTION;
    EXPECT_EQ(run.out, out + glean_summary("OUT.DBF", "dBASE IV", 25 * 32 + 33, 25, 26));
}

TEST_F(Tabglean, GuessTakesZeroSlotsAsBlankAndMayEndAtOnce)
{
    // An all-zero slot has its NUL at the first name byte and so passes as terminated: it is taken
    // as a blank field of length 0. The next name is full and ends the guess, giving one field and
    // a record size of 1.
    write("BAD.DBF", Bytes(32, 0xEE) + Bytes(32, 0) + slot3("ABCDEFGHIJK", 'C', 1));
    RunResult run = glean({"BAD", "OUT", "3", "/?"});
    EXPECT_EQ(run.status, 0);
    // A zero type byte goes out as the raw NUL character it is.
    EXPECT_EQ(run.out, GLEAN_START + "\t       1  (blank)    " + std::string(1, '\0') +
                           "   0  0\n" +
                           glean_summary("OUT.DBF", "dBASE III", 65, 1, 1));
    EXPECT_BYTES_EQ(read("OUT.DBF"), header_only3({Bytes(32, 0)}));

    // The full name now comes first, so the guess ends before anything is taken, and the
    // well-formed NAME slot behind it is not reached.
    write("BAD.DBF", Bytes(32, 0xEE) + slot3("ABCDEFGHIJK", 'C', 1) + slot3("NAME", 'C', 1));
    run = glean({"BAD", "OUT", "3", "/?"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, GLEAN_START + glean_summary("OUT.DBF", "dBASE III", 33, 0, 1));
    EXPECT_BYTES_EQ(read("OUT.DBF"), header_only3({}));
}

// In asking mode a full name does not end the list. The first name shows the type byte behind its
// 11 characters and stops at the zero byte after it. The second slot has no zero byte, so its name
// stops at the slot's end after 32 characters. The accepted slot is still written exactly as it
// was.
TEST_F(Tabglean, UnterminatedNameRunsIntoTheSlot)
{
    const Bytes slot = slot3("ABCDEFGHIJK", 'C', 10);  // name field without its NUL
    write("BAD.DBF", Bytes(32, 0xEE) + slot + Bytes(32, 'x'));
    const RunResult run = glean({"BAD", "OUT", "3"}, "\nn\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, GLEAN_START + "\t       1  ABCDEFGHIJKC C  10  0\n" + QUESTION +
                           "\t       2  " + std::string(32, 'x') + " x 120 120\n" + QUESTION +
                           glean_summary("OUT.DBF", "dBASE III", 65, 1, 11));
    EXPECT_BYTES_EQ(read("OUT.DBF"), header_only3({slot}));
}

// The type is the third argument as typed, type_name what the summary should call it. Argument and
// name are separate because the first character alone selects the type.
struct CountWarningCase {
    const char* label;
    const char* type;
    unsigned slots;
    const char* type_name;
    bool warns;
};

class TabgleanCountWarning : public Tabglean,
                             public ::testing::WithParamInterface<CountWarningCase> {};

TEST_P(TabgleanCountWarning, OnlyDbaseThreeOver128Warns)
{
    const CountWarningCase& c = GetParam();
    std::vector<Bytes> slots;
    write("BAD.DBF", bad_iii_slots(c.slots, 1, &slots));

    // Twenty line feeds are more than enough: the largest case has 300 slots and pauses 300 / 20 =
    // 15 times.
    const RunResult run = glean({"BAD", "OUT", c.type, "/?"}, std::string(20, '\n'));

    EXPECT_EQ(run.status, 0);
    // Pauses happen during the scan and the count warning after it, so the prompts come first. For
    // 129 slots that is six prompts and then the warning.
    std::string err = GLEAN_BANNER + page_prompts(c.slots / 20);
    if (c.warns) {
        err += "WARNING - Found " + std::to_string(c.slots) +
               " fields, number of fields may be incorrect\n";
    }
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.out, GLEAN_START + iii_listing(c.slots, 1) +
                           glean_summary("OUT.DBF", c.type_name, 32 * c.slots + 33, c.slots,
                                         c.slots + 1));
    EXPECT_BYTES_EQ(read("OUT.DBF"), header_only3(slots));
}

// The two cases around 128 fix the limit for type III, and 300 slots show that IV has no such
// warning. A type that starts with neither 2 nor 3, the empty one included, is treated as dBASE
// IV.
INSTANTIATE_TEST_SUITE_P(
    Types, TabgleanCountWarning,
    ::testing::Values(CountWarningCase{"three_128", "3", 128, "dBASE III", false},
                      CountWarningCase{"three_129", "3", 129, "dBASE III", true},
                      CountWarningCase{"three_with_more_text", "3x", 129, "dBASE III", true},
                      CountWarningCase{"four_300", "4", 300, "dBASE IV", false},
                      CountWarningCase{"other_character", "q", 300, "dBASE IV", false},
                      CountWarningCase{"empty_type", "", 2, "dBASE IV", false}),
    LabelName{});

// Only the leading "2" matters. The three slots give a record size of 1 + 1 + 2 + 3 = 7.
TEST_F(Tabglean, TypeBeginningWithTwoIsDbaseTwo)
{
    write("BAD.DBF", bad_ii(named_ii_slots(3)));
    const RunResult run = glean({"BAD", "OUT", "2nd"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, GLEAN_START + ii_listing(named_ii_slots(3)) +
                           glean_summary("OUT.DBF", "dBASE II", 521, 3, 7));
}

// The header size is stored in 16 bits. With 2046 fields it is 32 + 2046 * 32 + 1 = 65505; one
// more slot would make 65537, past 65535.
TEST_F(Tabglean, ScanStopsWhereTheHeaderIsFull)
{
    std::vector<Bytes> slots;
    write("BAD.DBF", bad_iii_slots(2050, 1, &slots));
    // The damaged file offers 2050 usable slots, and the last four must not appear in the output.
    slots.resize(2046);

    const RunResult run = glean({"BAD", "OUT", "4", "/?"}, std::string(200, '\n'));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, GLEAN_BANNER + page_prompts(2046 / 20) + "WARNING - Header full, field list ends after 2046 fields\n");
    EXPECT_EQ(run.out, GLEAN_START + iii_listing(2046, 1) +
                           glean_summary("OUT.DBF", "dBASE IV", 65505, 2046, 2047));
    EXPECT_BYTES_EQ(read("OUT.DBF"), header_only3(slots));
    EXPECT_EQ(read("OUT.DBF").size(), 65506U);
}

// After 2046 fields the next slot is read: only one that would have been taken
// makes the list end with the header-full warning.
struct FullHeaderCase {
    const char* label;
    std::size_t bad_size;  // bytes of the 2046 fields, then the full-name slot and 64 more
    // When set, "/?" is added to the arguments; otherwise each slot gets a question.
    bool guess;
    bool warns;
};

class TabgleanFullHeader : public Tabglean, public ::testing::WithParamInterface<FullHeaderCase> {};

TEST_P(TabgleanFullHeader, WarnsOnlyWhereASlotIsLeftOut)
{
    const FullHeaderCase& c = GetParam();
    std::vector<Bytes> slots;
    Bytes bad = bad_iii_slots(2046, 1, &slots);
    // The file is built with 96 bytes behind the 2046 fields, so a bad_size of FULL_FIELDS_END +
    // 96 keeps it whole and smaller values cut it.
    bad.resize(c.bad_size);
    write("BAD.DBF", bad);
    std::vector<std::string> arguments{"BAD", "OUT", "4"};
    if (c.guess) {
        arguments.push_back("/?");
    }

    // Enough line feeds for either mode: 2046 answers when asking, 2046 / 20 = 102 pauses when
    // guessing.
    const RunResult run = glean(arguments, std::string(2100, '\n'));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, GLEAN_BANNER + page_prompts(c.guess ? 2046 / 20 : 0) +
                           (c.warns ? "WARNING - Header full, field list ends after 2046 fields\n" : ""));
    std::string out = GLEAN_START;
    for (unsigned i = 0; i < 2046; ++i) {
        out += listing_line(i + 1, std::string("F").append(std::to_string(i + 1)), 'N', 1, 2) + (c.guess ? "" : QUESTION);
    }
    // Output is the same in all cases apart from the questions. The slot that is left out is
    // neither listed nor asked about, even where it causes the warning.
    EXPECT_EQ(run.out, out + glean_summary("OUT.DBF", "dBASE IV", 65505, 2046, 2047));
    EXPECT_BYTES_EQ(read("OUT.DBF"), header_only3(slots));
}

// Offset 65504, the first byte behind the last field that still fits.
constexpr std::size_t FULL_FIELDS_END = 32 + 2046 * 32;

// A partial slot of 31 bytes counts as the end of the file. With 96 bytes behind the fields, a
// guess would have ended at the full name anyway and stays silent, while asking mode would have
// offered that slot and so has to warn.
INSTANTIATE_TEST_SUITE_P(
    Ends, TabgleanFullHeader,
    ::testing::Values(
        FullHeaderCase{"file_ends_there", FULL_FIELDS_END, true, false},
        FullHeaderCase{"file_ends_in_a_partial_slot", FULL_FIELDS_END + 31, true, false},
        FullHeaderCase{"guess_stops_at_the_next_slot", FULL_FIELDS_END + 96, true, false},
        FullHeaderCase{"asking_file_ends_there", FULL_FIELDS_END, false, false},
        FullHeaderCase{"asking_next_slot_left_out", FULL_FIELDS_END + 96, false, true}),
    LabelName{});

// The record size is also a 16-bit value. Fields of length 255 reach that limit long before the
// header is full: 65281 + 255 = 65536 would be stored as 0.
TEST_F(Tabglean, ScanStopsBeforeRecordSizeWraps)
{
    std::vector<Bytes> slots;
    write("BAD.DBF", bad_iii_slots(300, 255, &slots));
    slots.resize(256);  // 1 + 256 * 255 = 65281; one more would pass 65535

    const RunResult run = glean({"BAD", "OUT", "4", "/?"}, std::string(20, '\n'));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, GLEAN_BANNER + page_prompts(256 / 20) +
                           "WARNING - Record size would pass 65535, field list ends after 256 fields\n");
    EXPECT_EQ(run.out, GLEAN_START + iii_listing(256, 255) +
                           glean_summary("OUT.DBF", "dBASE IV", 256 * 32 + 33, 256, 65281));
    EXPECT_BYTES_EQ(read("OUT.DBF"), header_only3(slots));
}

// Fatal reports: the message, status 2, and no file that lost a byte.
TEST_F(Tabglean, TooFewArgumentsShowUsage)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"BAD"}, {"BAD", "OUT"}}) {
        SCOPED_TRACE(std::to_string(arguments.size()) + " arguments");
        const RunResult run = glean(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, GLEAN_BANNER + GLEAN_USAGE);
        EXPECT_EQ(run.out, "");
        // With two arguments an output name is already known, yet no file may be created before
        // the argument count has been checked.
        EXPECT_TRUE(std::filesystem::is_empty(dir()));
    }
}

}  // namespace
}  // namespace tabkit::test
