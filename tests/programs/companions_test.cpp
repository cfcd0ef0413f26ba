// The files a table lives with, end to end: for each damage to a memo file,
// an index flag, a code page or a shapefile's companions, tabcheck's words
// and exit status with every file left as it was, then tabrescue --yes with
// every byte of every file it touched, then --undo back to the damaged bytes.
#include <sys/stat.h>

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

using Files = std::map<std::string, Bytes>;

// FoxPro 2 with NAME C 10 and NOTE M 10 and no backlink, as FoxPro writes it;
// its memos "first" and "second" in 64-byte blocks 8 and 9.
Bytes foxpro2_memo_table(std::uint8_t flags = 0)
{
    // A record here is 21 bytes: the deletion mark, ten bytes of NAME, ten of NOTE. The memo block
    // number sits right-aligned in NOTE, so the last byte of a record is the digit 8 or 9. The
    // spaces inside the literals are therefore part of the layout: one more or one fewer shifts
    // the second record and changes what every test built on this table expects. The header before
    // them is 32 + 2 * 32 + 1 = 97 bytes, the size that the sound-table tests quote.
    Bytes table = table3_with(0xF5, memo_slots(), {}, bytes_of(" Ada                8") + bytes_of(" Bob                9"),
                              2, {0x1A});
    // Byte 28 holds the table flags. Passing 0x01 yields a table that claims a structural index,
    // while the default 0 yields the bytes expected after a rescue has cleared that claim, so one
    // builder serves both sides of a comparison.
    table[28] = flags;
    return table;
}

// A shapefile's index of `shapes` shapes: a 100-byte header (file code 9994,
// the length in 16-bit words at 24) and 8 bytes a shape.
Bytes shx(std::uint32_t shapes)
{
    // The length counts the header as well as the entries, in units of two bytes: three shapes
    // give 100 + 24 = 124 bytes, hence 62 words. Adding a shape adds four words.
    const std::uint32_t words = (100 + 8 * shapes) / 2;
    // The pieces must add up to 100 bytes: 4 for the file code, 20 zeros up to offset 24, 4 for
    // the length, 72 zeros to the end. Both numbers are big-endian, 0x270A being 9994, whatever
    // the byte order of the host, which is why the length is taken apart by shifts.
    Bytes header = Bytes{0, 0, 0x27, 0x0A} + Bytes(20, 0) +
                   Bytes{static_cast<std::uint8_t>(words >> 24), static_cast<std::uint8_t>(words >> 16),
                         static_cast<std::uint8_t>(words >> 8), static_cast<std::uint8_t>(words)} +
                   Bytes(72, 0);
    // The entries stay zero, as these tests need only the number of shapes, which the file's size
    // and its stated length both give. No entry here points at a real shape.
    return header + Bytes(8 * shapes, 0);
}

// One row of the table-driven tests: a folder's files, then what tabcheck must say about them,
// then what tabrescue must say and leave behind. The values are given in member order by aggregate
// initialisation, so a new member in the middle shifts the meaning of the rows that follow this
// layout.
struct Case {
    const char* label;
    // These bytes serve three times: they are written at the start, compared after tabcheck to
    // show that it wrote nothing, and compared again after the undo. File names are the keys, in
    // the exact case to be written, as in t.idx or t.shx.
    Files damaged;
    // In the rows below 0 goes with a sound verdict and 1 with any finding, including findings
    // that tabrescue can mend. A row may thus expect 1 here and 0 for the rescue.
    int check_status;
    std::string check_err;       // behind the banner
    std::string check_out_from;  // standard output from "\n\tFiles beside it" or from the verdict on
    // The options only, as the test adds the table's name after them. The rows give --yes
    // throughout, so that the plan is carried out without a question, and some add --new-memo.
    std::vector<std::string> rescue_arguments;  // before T
    // This is the state after the rescue, not whether one took place. A rescue that writes its
    // changes still ends with 1 when the check behind it finds something left, such as memo
    // pointers into a file that was made empty.
    int rescue_status;
    // Warnings can stand here twice: once from the first reading and once more from the check
    // after writing, if the rescue could not remove their cause. The row with three shapes and two
    // records shows this, while its record count warning appears once because the rescue mended
    // the count.
    std::string rescue_err;
    std::string rescue_out;
    Files rescued;  // every file after the rescue, the undo file aside; empty: as damaged
};

// Runs each row in a scratch folder of its own test, so a file found there was either written from
// the row or made by one of the programs.
class Companions : public ScratchTest, public ::testing::WithParamInterface<Case> {
protected:
    // Takes the folder as it is instead of asking for expected names, so a stray file left by a
    // program makes the comparison fail just as a changed byte does.
    Files files_here() const
    {
        Files found;
        for (const auto& entry : std::filesystem::directory_iterator(dir())) {
            const std::string name = entry.path().filename().string();
            // The undo file is left out because its bytes are not given in the rows; the test
            // asserts its presence or absence separately. Without this exception no rescued folder
            // would match its expected files.
            if (name != "T.DBF.undo") {
                found[name] = read(name);
            }
        }
        return found;
    }
};

// The pages are asserted whole, line breaks included, so text shared by several rows is kept once
// here. A change in the programs' wording or wrapping then needs one edit.
const std::string SUCH_A_TABLE =
    "\tSuch a table: this one from a backup, the same table in another copy of\n"
    "\tthe application's data, or the empty table the application creates.\n";
// The leading newline is the blank line above the verdict, and it also lets this text open an
// expected tabcheck page: the test searches for its first full line and compares from there to the
// end.
const std::string NOT_SOUND = "\n\t        verdict: not sound\n";
const std::string CHECK_AGAIN = "\tThen check again: tabcheck T.DBF\n";
// The order is part of what is checked: the undo file is written before the table or its
// companions are touched, so what was there is already kept when the first change is made. The
// second check comes last and supplies the closing verdict.
const std::string RESCUED = "\tWriting undo file ....\n\tWriting rescue ....\n\tChecking again ....\n";
// The first record of the memo table whose memo is block 8, as a plan shows it.
const std::string FIRST_RECORD_ADA =
    "\n"
    "\tThe first record, read at the new layout ....\n"
    "\t    NAME       : Ada\n"
    "\t    NOTE       : 8\n";
// Expected after any rescue that wrote something, with a sound verdict or not, because the way
// back exists in both cases.
const std::string UNDO_LINE = "\tThe undo file T.DBF.undo keeps what was there: tabrescue --undo T.DBF\n";
// The number 2 is the highest block that a record points at, so the smallest value that would not
// raise this warning is 3. tabcheck and tabrescue print the same words, which lets one constant
// stand in both expectations of a row.
const std::string NEXT_FREE_1 =
    "WARNING - T.DBT says its next free block is 1, yet blocks up to 2 are in use:\n"
    "          the next memo written overwrites one\n";
// The wrapping belongs to the expectation and depends on the name's length. With two candidate
// names, as for a table whose version byte is lost, the lines break elsewhere, so that test spells
// out its own text.
const std::string MEMO_MISSING =
    "WARNING - No memo file beside the table: T.DBT is missing, and most readers\n"
    "          refuse to open the table (\"Memo file is missing or is invalid\")\n";
// Ends with CHECK_AGAIN, which must be defined above it, since namespace-scope objects of one
// source file are initialised from top to bottom. A row that has advice to insert before the
// closing line cuts this tail off by its length and appends it again.
const std::string COUNT_RESCUE = "\tThe header is sound but for its record count. Rescue it with:\n"
                                 "\t\ttabrescue T.DBF\n\tor by hand:\n\t\ttabmend T.DBF T.DBF '?'\n" + CHECK_AGAIN;
// The test is for T.CDX beside the table under the table's own name: an index that belongs to a
// neighbour, such as S.CDX, does not satisfy the flag. The sound-table test below relies on that.
const std::string CDX_MISSING =
    "WARNING - Byte 28 is 0x01: its flag 0x01 says a structural index belongs to the\n"
    "          table, and no T.CDX lies beside it; FoxPro-family software refuses to\n"
    "          open the table (\"Structural .CDX file is not found\")\n";

// Three program runs work on one folder in sequence: check, rescue, undo. The output of each is
// compared before the next begins, and the folder's bytes after each, so a failure shows which of
// the programs wrote something unexpected. Rows that expect no change stop after the second run.
TEST_P(Companions, FindsRescuesAndUndoes)
{
    const Case& c = GetParam();
    for (const auto& [name, bytes] : c.damaged) {
        write(name, bytes);
    }

    // The table is named without its extension; the expected pages and the undo file's name show
    // that the programs take T as T.DBF. The folder is passed as the one to run in, so messages
    // carry bare names and not the scratch path.
    const RunResult check = run_program(tabcheck_path(), {"T"}, dir());
    EXPECT_EQ(check.status, c.check_status);
    EXPECT_EQ(check.err, CHECK_BANNER + c.check_err);
    // Searches for the first line of the expected part only. The search for its end starts at 1 to
    // step over the leading newline: for a text that opens with "\n\tFiles beside it ....\n" the
    // key is that whole line, both newlines included. What tabcheck prints before it, such as the
    // field list, stays outside this test.
    const auto from = check.out.find(c.check_out_from.substr(0, c.check_out_from.find('\n', 1) + 1));
    // An assertion rather than an expectation, since substr with npos would throw and hide the
    // page that the message prints.
    ASSERT_NE(from, std::string::npos) << check.out;
    // From the found line on, the page must match to its last byte, so advice that should not be
    // there fails the test as much as advice that is absent.
    EXPECT_EQ(check.out.substr(from), c.check_out_from);
    EXPECT_FILES_EQ(files_here(), c.damaged);

    // Works on a copy because the row is const. The table's name goes last, behind the options.
    std::vector<std::string> arguments = c.rescue_arguments;
    arguments.push_back("T");
    const RunResult rescue = run_program(tabrescue_path(), arguments, dir());
    EXPECT_EQ(rescue.status, c.rescue_status);
    EXPECT_EQ(rescue.err, RESCUE_BANNER + c.rescue_err);
    EXPECT_EQ(rescue.out, c.rescue_out);
    // For a refusal or a table with nothing to rescue the yardstick is the damaged folder itself,
    // which makes an empty map mean "no byte changed" and not "no files".
    EXPECT_FILES_EQ(files_here(), c.rescued.empty() ? c.damaged : c.rescued);
    // No change must also mean no undo file, since one left here would offer to take back a rescue
    // that did not happen. There is nothing to undo in this case, so the test ends.
    if (c.rescued.empty()) {
        EXPECT_FALSE(exists("T.DBF.undo"));
        return;
    }
    // The undo run below depends on this file, so the test stops here if it is absent instead of
    // reporting a chain of later failures.
    ASSERT_TRUE(exists("T.DBF.undo"));

    // Runs without --yes: the expected output has no question in it, and the undo goes straight to
    // restoring.
    const RunResult undo = run_program(tabrescue_path(), {"--undo", "T"}, dir());
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(undo.err, RESCUE_BANNER);
    // The table first, then each file beside it that the rescue mended or made.
    std::string undo_out = "\tRestoring table ....\n\tRestored T.DBF as it was before the rescue\n";
    // Builds the expected lines from the difference between the two maps, so rows need not spell
    // them out. std::map iterates in the order of the names, which fixes the order of the lines.
    // T.DBF has its line above even where only a companion changed, as in the rows that mend T.DBT
    // alone.
    for (const auto& [name, bytes] : c.rescued) {
        const auto before = c.damaged.find(name);
        if (before == c.damaged.end()) {
            // A name that the damaged folder did not have was made by the rescue, so undoing means
            // removing it: the row with --new-memo expects this for T.DBT, where restoring would
            // leave an empty memo file behind.
            undo_out += "\tRemoved " + name + ", which the rescue made\n";
        } else if (name != "T.DBF" && before->second != bytes) {
            // Files that came through the rescue with the same bytes get no line. When the index
            // flag is cleared, for example, T.FPT is in both maps unchanged, and the undo must not
            // claim to have restored it.
            undo_out += "\tRestored " + name + " as it was before the rescue\n";
        }
    }
    EXPECT_EQ(undo.out, undo_out);
    // The damage itself must come back, byte for byte: an undo that left the table in a better
    // state than it found would fail here.
    EXPECT_FILES_EQ(files_here(), c.damaged);
    // A completed undo takes its own file away, so the folder ends with the same names that it
    // began with.
    EXPECT_FALSE(exists("T.DBF.undo"));
}

// The next free block is little-endian in a .DBT and big-endian in a .FPT: 3 is written 03 00 00
// 00 in the one, 10 is 00 00 00 0A in the other. It must be one past the last block in use.
// Without memos that is the header itself: 512 bytes in 64-byte blocks fill blocks 0 to 7, hence
// 8. In the file cut to 585 bytes, block 9 starts at 9 * 64 = 576 and keeps 9 bytes, so it still
// counts as used and the result is 10.
INSTANTIATE_TEST_SUITE_P(
    Memo, Companions,
    ::testing::Values(
        Case{"dbt_next_free_inside_the_memos",
             {{"T.DBF", memo_table(0x83)}, {"T.DBT", with_byte(dbt_iii(), 0, 1)}},
             1, NEXT_FREE_1,
             "\n\tFiles beside it ....\n"
             "\t      memo file: T.DBT, dBASE III, 1536 bytes\n"
             "\t    memo header: next free block 1, block size 512\n"
             "\t  memo pointers: 2, the memos in use end before block 3\n" +
                 NOT_SOUND +
                 "\ttabrescue sets the next free block of T.DBT from the evidence:\n"
                 "\t\ttabrescue T.DBF\n" + CHECK_AGAIN,
             {"--yes"}, 0, NEXT_FREE_1,
             "\tReading table ....\n" + NOT_SOUND +
                 "\n\tRescue plan ....\n"
                 "\tin T.DBT:\n"
                 "\t  at 0: 01 00 00 00 -> 03 00 00 00\n"
                 "\t\tnext free block 1 -> 3: past the last block in use, so that the\n"
                 "\t\tnext memo written overwrites none\n" +
                 RESCUED + "\n\t        verdict: sound\n" + UNDO_LINE,
             {{"T.DBF", memo_table(0x83)}, {"T.DBT", dbt_iii()}}},
        // An overwritten header's next free block far past the file's end: the next memo lands there.
        Case{"dbt_next_free_past_the_end",
             {{"T.DBF", memo_table(0x83)}, {"T.DBT", with_bytes(dbt_iii(), 0, Bytes{0xA4, 0x4F, 0xFA, 0xE3})}},
             1,
             "WARNING - T.DBT says its next free block is 3824832420, yet the file ends before\n"
             "          block 3: the next memo written lands past its end\n",
             "\n\tFiles beside it ....\n"
             "\t      memo file: T.DBT, dBASE III, 1536 bytes\n"
             "\t    memo header: next free block 3824832420, block size 512\n"
             "\t  memo pointers: 2, the memos in use end before block 3\n" +
                 NOT_SOUND +
                 "\ttabrescue sets the next free block of T.DBT from the evidence:\n"
                 "\t\ttabrescue T.DBF\n" + CHECK_AGAIN,
             {"--yes"}, 0,
             "WARNING - T.DBT says its next free block is 3824832420, yet the file ends before\n"
             "          block 3: the next memo written lands past its end\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\n\tRescue plan ....\n"
                 "\tin T.DBT:\n"
                 "\t  at 0: A4 4F FA E3 -> 03 00 00 00\n"
                 "\t\tnext free block 3824832420 -> 3: past the last block in use,\n"
                 "\t\twhere the next memo written follows the others; 3824832420 lies\n"
                 "\t\tpast the file's end\n" +
                 RESCUED + "\n\t        verdict: sound\n" + UNDO_LINE,
             {{"T.DBF", memo_table(0x83)}, {"T.DBT", dbt_iii()}}},
        // No memo in use, and the next free block inside the header block: the first memo written overwrites it.
        Case{"fpt_without_memos_next_free_in_its_header",
             {{"T.DBF", table3_with(0xF5, memo_slots(), {}, bytes_of(" Ada                 ") +
                                                                bytes_of(" Bob                 "),
                                    2, {0x1A})},
              {"T.FPT", fpt_64(2)}},
             1,
             "WARNING - T.FPT says its next free block is 2, yet blocks up to 7 are in use:\n"
             "          the next memo written overwrites one\n",
             "\n\tFiles beside it ....\n"
             "\t      memo file: T.FPT, FoxPro, 640 bytes\n"
             "\t    memo header: next free block 2, block size 64\n"
             "\t  memo pointers: 0\n" +
                 NOT_SOUND +
                 "\ttabrescue sets the next free block of T.FPT from the evidence:\n"
                 "\t\ttabrescue T.DBF\n" + CHECK_AGAIN,
             {"--yes"}, 0,
             "WARNING - T.FPT says its next free block is 2, yet blocks up to 7 are in use:\n"
             "          the next memo written overwrites one\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\n\tRescue plan ....\n"
                 "\tin T.FPT:\n"
                 "\t  at 0: 00 00 00 02 -> 00 00 00 08\n"
                 "\t\tnext free block 2 -> 8: past the last block in use, so that the\n"
                 "\t\tnext memo written overwrites none\n" +
                 RESCUED + "\n\t        verdict: sound\n" + UNDO_LINE,
             {{"T.DBF", table3_with(0xF5, memo_slots(), {}, bytes_of(" Ada                 ") +
                                                                bytes_of(" Bob                 "),
                                    2, {0x1A})},
              {"T.FPT", fpt_64(8)}}},
        Case{"fpt_header_block_zeroed",
             {{"T.DBF", foxpro2_memo_table()}, {"T.FPT", with_bytes(fpt_64(), 0, Bytes(8, 0))}},
             1,
             "WARNING - The header block of T.FPT is lost: it states block size 0, the memo\n"
             "          pointers and the memo blocks tell 64\n"
             "WARNING - T.FPT says its next free block is 0, yet blocks up to 9 are in use:\n"
             "          the next memo written overwrites one\n",
             "\n\tFiles beside it ....\n"
             "\t      memo file: T.FPT, FoxPro, 640 bytes\n"
             "\t    memo header: next free block 0, block size 0\n"
             "\t  memo pointers: 2, the memos in use end before block 10\n" +
                 NOT_SOUND +
                 "\ttabrescue rebuilds the header block of T.FPT from the evidence:\n"
                 "\t\ttabrescue T.DBF\n" + CHECK_AGAIN,
             {"--yes"}, 0,
             "WARNING - The header block of T.FPT is lost: it states block size 0, the memo\n"
             "          pointers and the memo blocks tell 64\n"
             "WARNING - T.FPT says its next free block is 0, yet blocks up to 9 are in use:\n"
             "          the next memo written overwrites one\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\n\tRescue plan ....\n"
                 "\tin T.FPT:\n"
                 "\t  at 0: 00 00 00 00 -> 00 00 00 0A\n"
                 "\t\tnext free block 0 -> 10: past the last block in use, so that the\n"
                 "\t\tnext memo written overwrites none\n"
                 "\t  at 6: 00 00 -> 00 40\n"
                 "\t\tblock size 0 -> 64: every memo pointer finds a memo block at\n"
                 "\t\tthat size, and at no other\n" +
                 RESCUED + "\n\t        verdict: sound\n" + UNDO_LINE,
             {{"T.DBF", foxpro2_memo_table()}, {"T.FPT", fpt_64()}}},
        Case{"memo_file_missing_without_new_memo",
             {{"T.DBF", memo_table(0x83)}},
             1, MEMO_MISSING,
             "\n\tFiles beside it ....\n"
             "\t      memo file: none, T.DBT looked for\n" +
                 NOT_SOUND +
                 "\tWhat T.DBT held is lost; a backup of it brings it back. So that the\n"
                 "\ttable opens, with its memo fields empty (or failing, by reader),\n"
                 "\ttabrescue writes an empty one:\n"
                 "\t\ttabrescue --new-memo T.DBF\n" + CHECK_AGAIN,
             {"--yes"}, 1, MEMO_MISSING,
             "\tReading table ....\n" + NOT_SOUND +
                 "\tNo rescue it is sure of: T.DBT is missing, and what it held does not\n"
                 "\tcome back.\n"
                 "\tSo that the table opens, its memo fields empty (or failing, by reader):\n"
                 "\t\ttabrescue --new-memo T.DBF\n",
             {}},
        // The records point at blocks 1 and 2: the new file's first free block lies past them.
        Case{"memo_file_missing_made_anew",
             {{"T.DBF", memo_table(0x83)}},
             1, MEMO_MISSING,
             NOT_SOUND +
                 "\tWhat T.DBT held is lost; a backup of it brings it back. So that the\n"
                 "\ttable opens, with its memo fields empty (or failing, by reader),\n"
                 "\ttabrescue writes an empty one:\n"
                 "\t\ttabrescue --new-memo T.DBF\n" + CHECK_AGAIN,
             {"--yes", "--new-memo"}, 1,
             MEMO_MISSING +
                 "WARNING - Record 1 NOTE: memo block 1 lies outside T.DBT (512 bytes)\n"
                 "WARNING - Record 2 NOTE: memo block 2 lies outside T.DBT (512 bytes)\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\n\tRescue plan ....\n"
                 "\tmake T.DBT:\n"
                 "\t  at 0: append 03 00 00 00 ... (512 bytes)\n"
                 "\t\tan empty dBASE III memo file, next free block 3: the table\n"
                 "\t\topens, and its memo fields read empty or fail, by reader; what\n"
                 "\t\tthe lost file held does not come back\n" +
                 RESCUED + NOT_SOUND + UNDO_LINE,
             {{"T.DBF", memo_table(0x83)}, {"T.DBT", Bytes{3} + Bytes(511, 0)}}},
        // --new-memo is asked for by name: where no memo file is missing it is refused, not passed over.
        Case{"new_memo_while_the_memo_file_is_there",
             {{"T.DBF", with_byte(memo_table(0x83), 4, 5)}, {"T.DBT", dbt_iii()}},
             1, "WARNING - Stated record count 5 differs from the records present, 2\n",
             NOT_SOUND + COUNT_RESCUE,
             {"--yes", "--new-memo"}, 1, "WARNING - Stated record count 5 differs from the records present, 2\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\tNo rescue it is sure of: --new-memo makes a memo file only where the\n"
                 "\ttable's is missing, and T.DBT lies beside it.\n"
                 "\tWithout it:\n\t\ttabrescue T.DBF\n",
             {}},
        Case{"new_memo_for_a_table_without_memo_fields",
             {{"T.DBF", with_byte(people_table(), 4, 5)}},
             1, "WARNING - Stated record count 5 differs from the records present, 2\n",
             NOT_SOUND + COUNT_RESCUE,
             {"--yes", "--new-memo"}, 1, "WARNING - Stated record count 5 differs from the records present, 2\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\tNo rescue it is sure of: --new-memo makes a memo file only where the\n"
                 "\ttable's is missing, and none of its fields is a memo field.\n"
                 "\tWithout it:\n\t\ttabrescue T.DBF\n",
             {}},
        // The last memo cut off and the next free block inside the memos: what is left of
        // that memo runs to the file's end, and the next free block goes past it.
        Case{"fpt_cut_inside_a_memo_next_free_low",
             {{"T.DBF", foxpro2_memo_table()}, {"T.FPT", cut(fpt_64(1), 585)}},
             1,
             "WARNING - T.FPT says its next free block is 1, yet blocks up to 9 are in use:\n"
             "          the next memo written overwrites one\n"
             "WARNING - Record 2 NOTE: the memo at block 9 runs past the end of T.FPT\n",
             "\n\tFiles beside it ....\n"
             "\t      memo file: T.FPT, FoxPro, 585 bytes\n"
             "\t    memo header: next free block 1, block size 64\n"
             "\t  memo pointers: 2, the memos in use end before block 10\n" +
                 NOT_SOUND +
                 "\ttabrescue sets the next free block of T.FPT from the evidence:\n"
                 "\t\ttabrescue T.DBF\n"
                 "\tMemo pointers that find no memo are record bytes, which no rescue\n"
                 "\tchanges; only a backup of T.FPT brings those memos back.\n" + CHECK_AGAIN,
             {"--yes"}, 1,
             "WARNING - T.FPT says its next free block is 1, yet blocks up to 9 are in use:\n"
             "          the next memo written overwrites one\n"
             "WARNING - Record 2 NOTE: the memo at block 9 runs past the end of T.FPT\n"
             "WARNING - Record 2 NOTE: the memo at block 9 runs past the end of T.FPT\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\n\tRescue plan ....\n"
                 "\tin T.FPT:\n"
                 "\t  at 0: 00 00 00 01 -> 00 00 00 0A\n"
                 "\t\tnext free block 1 -> 10: past the last block in use, so that the\n"
                 "\t\tnext memo written overwrites none\n" +
                 RESCUED + NOT_SOUND + UNDO_LINE,
             {{"T.DBF", foxpro2_memo_table()}, {"T.FPT", cut(fpt_64(10), 585)}}},
        // Cut inside its header block: no header to mend, no memo left; the rest reads as it is.
        Case{"fpt_cut_inside_its_header_block",
             {{"T.DBF", foxpro2_memo_table()}, {"T.FPT", cut(fpt_64(), 300)}},
             1, "WARNING - T.FPT ends inside its header block, at 300 bytes: none of its memos is\n"
                "          left\n",
             NOT_SOUND +
                 "\tOnly a backup of T.FPT brings its memos back.\n"
                 "\tThe rest of the table reads as it is.\n",
             {"--yes"}, 1, "WARNING - T.FPT ends inside its header block, at 300 bytes: none of its memos is\n"
                           "          left\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\tNo rescue it is sure of: T.FPT ends inside its header block, and only a\n"
                 "\tbackup brings its memos back.\n"
                 "\tThe rest of the table reads as it is.\n",
             {}},
        // The .DBT the version byte calls for, under the other name: said so, and no file renamed.
        Case{"dbt_named_fpt",
             {{"T.DBF", memo_table(0x83)}, {"T.FPT", dbt_iii()}},
             1, "WARNING - Version byte 0x83 calls for a .DBT memo file, yet the one beside the\n"
                "          table is T.FPT\n",
             NOT_SOUND +
                 "\tT.FPT reads whole as the .DBT memo file that the version byte calls for:\n"
                 "\tnamed T.DBT, it is the table's memo file again (tabrescue renames no\n"
                 "\tfile).\n",
             {"--yes"}, 1, "WARNING - Version byte 0x83 calls for a .DBT memo file, yet the one beside the\n"
                           "          table is T.FPT\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\tNo rescue it is sure of: T.FPT reads whole as the memo file that the\n"
                 "\tversion byte calls for: named T.DBT, it is the table's memo file again,\n"
                 "\tand tabrescue renames no file.\n",
             {}},
        // Of the other kind and no memo file of the kind called for either.
        Case{"fpt_beside_a_dbase_iii_table",
             {{"T.DBF", memo_table(0x83)}, {"T.FPT", fpt_64()}},
             1, "WARNING - Version byte 0x83 calls for a .DBT memo file, yet the one beside the\n"
                "          table is T.FPT\n",
             NOT_SOUND +
                 "\tT.FPT does not read as the .DBT memo file that the version byte calls\n"
                 "\tfor: a backup of T.DBT brings the memos back.\n",
             {"--yes"}, 1, "WARNING - Version byte 0x83 calls for a .DBT memo file, yet the one beside the\n"
                           "          table is T.FPT\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\tNo rescue it is sure of: the memo file beside the table is of another\n"
                 "\tkind than the version byte calls for, and nothing tells which of the two\n"
                 "\tis right.\n",
             {}},
        // A .FPT of another table's beside a dBASE III one: the .DBT its version byte calls for is the one read.
        Case{"dbt_and_fpt_beside_it",
             {{"T.DBF", memo_table(0x83)}, {"T.DBT", dbt_iii()}, {"T.FPT", fpt_64()}},
             0, "",
             "\n\tFiles beside it ....\n"
             "\t      memo file: T.DBT, dBASE III, 1536 bytes\n"
             "\t    memo header: next free block 3, block size 512\n"
             "\t  memo pointers: 2, the memos in use end before block 3\n"
             "\n\t        verdict: sound\n",
             {"--yes"}, 0, "", "\tReading table ....\n\n\t        verdict: sound\n\tNothing to rescue.\n", {}},
        Case{"memo_file_cut_short",
             {{"T.DBF", memo_table(0x83)}, {"T.DBT", cut(dbt_iii(), 1024)}},
             1, "WARNING - Record 2 NOTE: memo block 2 lies outside T.DBT (1024 bytes)\n",
             NOT_SOUND +
                 "\tMemo pointers that find no memo are record bytes, which no rescue\n"
                 "\tchanges; only a backup of T.DBT brings those memos back.\n"
                 "\tThe rest of the table reads as it is.\n",
             {"--yes"}, 1, "WARNING - Record 2 NOTE: memo block 2 lies outside T.DBT (1024 bytes)\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\tNo rescue it is sure of: records point at memos that are not in T.DBT:\n"
                 "\tthose pointers are record bytes, which tabrescue never changes, and only\n"
                 "\ta backup brings the memos back.\n"
                 "\tThe rest of the table reads as it is.\n",
             {}}),
    LabelName{});

// The first row drops the flag, byte 28 from 01 to 00, and leaves T.FPT alone. The second shows
// that other index files have no flag to clear: they are listed by the names they have on disk,
// T.NTX and t.idx, and keep their filler bytes through the rescue. Raising the count from 0 to 2
// makes them stale, which the plan says in words, yet the closing verdict is sound and the status
// 0.
INSTANTIATE_TEST_SUITE_P(
    Index, Companions,
    ::testing::Values(
        Case{"cdx_flag_without_the_cdx",
             {{"T.DBF", foxpro2_memo_table(0x01)}, {"T.FPT", fpt_64()}},
             1, CDX_MISSING,
             NOT_SOUND +
                 "\ttabrescue clears the index flag from the evidence:\n"
                 "\t\ttabrescue T.DBF\n"
                 "\tThen rebuild the index in the application.\n" + CHECK_AGAIN,
             {"--yes"}, 0, CDX_MISSING,
             "\tReading table ....\n" + NOT_SOUND +
                 "\n\tRescue plan ....\n"
                 "\t  at 28: 01 -> 00\n"
                 "\t\ttable flags 0x01 -> 0x00: no T.CDX beside the table, which\n"
                 "\t\treaders would refuse to open it without; rebuild the index in\n"
                 "\t\tthe application afterwards\n" + FIRST_RECORD_ADA +
                 RESCUED + "\n\t        verdict: sound\n" + UNDO_LINE,
             {{"T.DBF", foxpro2_memo_table()}, {"T.FPT", fpt_64()}}},
        Case{"count_zero_leaves_the_indexes_stale",
             {{"T.DBF", with_byte(people_table(), 4, 0)}, {"T.NTX", Bytes(64, 1)}, {"t.idx", Bytes(8, 2)}},
             1, "WARNING - Stated record count 0 differs from the records present, 2\n",
             "\n\tFiles beside it ....\n"
             "\t    index files: T.NTX, t.idx\n" +
                 NOT_SOUND +
                 "\tThe header is sound but for its record count. Rescue it with:\n"
                 "\t\ttabrescue T.DBF\n\tor by hand:\n"
                 "\t\ttabmend T.DBF T.DBF '?'\n"
                 "\tThe index files beside it go stale with this rescue: rebuild them in the\n"
                 "\tapplication afterwards (a stale index reads \"record out of range\"):\n"
                 "\tT.NTX, t.idx\n" + CHECK_AGAIN,
             {"--yes"}, 0, "WARNING - Stated record count 0 differs from the records present, 2\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\n\tRescue plan ....\n"
                 "\t  at 4: 00 00 00 00 -> 02 00 00 00\n"
                 "\t\trecord count 0 -> 2: 2 whole records behind the header\n"
                 "\tThe index files beside it go stale with this rescue: rebuild them in the\n"
                 "\tapplication afterwards (a stale index reads \"record out of range\"):\n"
                 "\tT.NTX, t.idx\n" + PEOPLE_FIRST_RECORD +
                 RESCUED + "\n\t        verdict: sound\n" + UNDO_LINE,
             {{"T.DBF", people_table()}, {"T.NTX", Bytes(64, 1)}, {"t.idx", Bytes(8, 2)}}}),
    LabelName{});

// Everything but two items comes from the table itself: the header size 129 is 0x81, the record
// size 22 is 0x16, the count 2 follows from the whole records. The language driver C9 comes from
// the text of T.CPG, quoted without its line end. The date is the day of the run, 1989-12-25,
// stored as 89, 12, 25 with the year counted from 1900, so the expected bytes are the sound table
// with bytes 1 to 3 and byte 29 replaced.
INSTANTIATE_TEST_SUITE_P(
    CodePage, Companions,
    ::testing::Values(
        // A lost intro's byte 29 from the .cpg beside the table.
        Case{"intro_zeroed_cpg_1251",
             {{"T.DBF", zero_intro(people_table())}, {"T.CPG", bytes_of("ANSI 1251\r\n")}},
             1,
             "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
             "WARNING - Stated header size 0 differs from where the records start, 129\n"
             "WARNING - Stated record size 0 differs from 1 + the field lengths, 22\n"
             "WARNING - Stated record count 0 differs from the records present, 2\n",
             "\n\tFiles beside it ....\n"
             "\t code page file: T.CPG says \"ANSI 1251\"\n" +
                 NOT_SOUND +
                 "\tThe field list survived, the table's first 32 bytes did not. Rescue it\n"
    "\twith:\n"
                 "\t\ttabrescue T.DBF\n\tor by hand:\n"
                 "\t\ttabglean T.DBF T_SALVAGE.DBF 3 '/?'\n\t\ttabmend T.DBF T_SALVAGE.DBF '?'\n"
                 "\tor, with a sound table of the same structure (SOUND) at hand:\n"
                 "\t\ttabrescue T.DBF SOUND\n" + SUCH_A_TABLE + CHECK_AGAIN,
             {"--yes"}, 0,
             "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
             "WARNING - Stated header size 0 differs from where the records start, 129\n"
             "WARNING - Stated record size 0 differs from 1 + the field lengths, 22\n"
             "WARNING - Stated record count 0 differs from the records present, 2\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\n\tRescue plan ....\n"
                 "\t  at 0: 00 -> 03\n"
                 "\t\tversion 0x00 -> 0x03: no backlink and no memo fields\n"
                 "\t  at 1: 00 00 00 -> 59 0C 19\n"
                 "\t\tdate of last update not a date (0 0 0) -> 1989-12-25, today\n"
                 "\t  at 4: 00 00 00 00 -> 02 00 00 00\n"
                 "\t\trecord count 0 -> 2: 2 whole records behind the header\n"
                 "\t  at 8: 00 00 -> 81 00\n"
                 "\t\theader size 0 -> 129: the records follow the field list\n"
                 "\t  at 10: 00 00 -> 16 00\n"
                 "\t\trecord size 0 -> 22: 1 + the field lengths\n"
                 "\t  at 29: 00 -> C9\n"
                 "\t\tlanguage driver 0x00 -> 0xC9: the first 32 bytes are lost; T.CPG\n"
                 "\t\tbeside it says \"ANSI 1251\": code page 1251\n" + PEOPLE_FIRST_RECORD +
                 RESCUED + "\n\t        verdict: sound\n" + UNDO_LINE,
             {{"T.DBF", with_bytes(with_byte(people_table(), 29, 0xC9), 1, Bytes{89, 12, 25})},
              {"T.CPG", bytes_of("ANSI 1251\r\n")}}}),
    LabelName{});

// The .shx serves as a second witness to the record count. With a stated 3, three shapes and two
// whole records, it agrees with the header, so a record is lost: the count is still lowered to 2,
// but the finding stays and the status is 1. With a stated 5 and two shapes it agrees with the
// records, so the count was stale and the result is sound. Fewer shapes than records is a note and
// leaves the status 0. The lower-case t.shx shows that the companion is found in that spelling
// too.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Companions,
    ::testing::Values(
        // Three shapes, two records, the count stating three: a record lost at the end.
        Case{"shx_counts_a_record_more",
             {{"T.DBF", with_byte(people_table(), 4, 3)}, {"T.SHX", shx(3)}},
             1,
             "WARNING - Stated record count 3 differs from the records present, 2\n"
             "WARNING - T.SHX counts 3 shapes, the table holds 2 whole records: 1 record is\n"
             "          lost, cut off, not a count gone stale\n",
             "\n\tFiles beside it ....\n"
             "\t         shapes: 3 in T.SHX\n" +
                 NOT_SOUND +
                 "\tThe header is sound but for its record count. Rescue it with:\n"
                 "\t\ttabrescue T.DBF\n\tor by hand:\n"
                 "\t\ttabmend T.DBF T.DBF '?'\n"
                 "\tT.SHX says 1 record is lost: only a backup brings it back.\n" + CHECK_AGAIN,
             {"--yes"}, 1,
             "WARNING - Stated record count 3 differs from the records present, 2\n"
             "WARNING - T.SHX counts 3 shapes, the table holds 2 whole records: 1 record is\n"
             "          lost, cut off, not a count gone stale\n"
             "WARNING - T.SHX counts 3 shapes, the table holds 2 whole records: 1 record is\n"
             "          lost, cut off, not a count gone stale\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\n\tRescue plan ....\n"
                 "\t  at 4: 03 00 00 00 -> 02 00 00 00\n"
                 "\t\trecord count 3 -> 2: 2 whole records behind the header; T.SHX\n"
                 "\t\tcounts 3 shapes: 1 record is lost\n" + PEOPLE_FIRST_RECORD +
                 RESCUED + NOT_SOUND + UNDO_LINE,
             {{"T.DBF", people_table()}, {"T.SHX", shx(3)}}},
        // As many shapes as whole records: the stated count is a stale one, and the plan says so.
        Case{"shx_counts_as_many_as_the_records",
             {{"T.DBF", with_byte(people_table(), 4, 5)}, {"T.SHX", shx(2)}},
             1, "WARNING - Stated record count 5 differs from the records present, 2\n",
             "\n\tFiles beside it ....\n"
             "\t         shapes: 2 in T.SHX\n" +
                 NOT_SOUND +
                 "\tThe header is sound but for its record count. Rescue it with:\n"
                 "\t\ttabrescue T.DBF\n\tor by hand:\n"
                 "\t\ttabmend T.DBF T.DBF '?'\n" + CHECK_AGAIN,
             {"--yes"}, 0, "WARNING - Stated record count 5 differs from the records present, 2\n",
             "\tReading table ....\n" + NOT_SOUND +
                 "\n\tRescue plan ....\n"
                 "\t  at 4: 05 00 00 00 -> 02 00 00 00\n"
                 "\t\trecord count 5 -> 2: 2 whole records behind the header; T.SHX\n"
                 "\t\tcounts as many shapes\n" + PEOPLE_FIRST_RECORD +
                 RESCUED + "\n\t        verdict: sound\n" + UNDO_LINE,
             {{"T.DBF", people_table()}, {"T.SHX", shx(2)}}},
        // A record more than the .shx has shapes is only a note: shapefile readers use the first ones.
        Case{"records_more_than_shapes",
             {{"T.DBF", people_table()}, {"t.shx", shx(1)}},
             0, "",
             "\n"
             "\tFiles beside it ....\n"
             "\t         shapes: 1 in t.shx\n"
             "\n"
             "\t           note: 2 records, 1 shape in the .shx beside it: shapefile\n"
             "\t                 readers use the first 1\n"
             "\n"
             "\t        verdict: sound\n",
             {"--yes"}, 0, "",
             "\tReading table ....\n"
             "\n"
             "\t           note: 2 records, 1 shape in the .shx beside it: shapefile\n"
             "\t                 readers use the first 1\n"
             "\n"
             "\t        verdict: sound\n"
             "\tNothing to rescue.\n",
             {}}),
    LabelName{});

// Holds the cases that the rows above cannot express, because something happens between the rescue
// and the undo, or the undo is called in another way.
class CompanionUndo : public ScratchTest {};

// A memo file changed since the rescue, or one the rescue made and something
// wrote into since: --undo refuses, and every file stays as it is.
TEST_F(CompanionUndo, RefusesAFileBesideTheTableChangedSince)
{
    // Both passes share one scratch folder, so each must set up its files afresh and the first
    // must take away what would disturb the second.
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "made" : "mended");
        // In the second pass T.DBT has to be absent, otherwise --new-memo would be refused and no
        // undo file made. The first pass has nothing to remove, which std::filesystem::remove
        // accepts without an error.
        std::filesystem::remove(path("T.DBT"));
        write("T.DBF", memo_table(0x83));
        if (!made) {
            // Next free block 1 with memos in blocks 1 and 2 gives the rescue something to mend in
            // the memo file while the table itself stays sound.
            write("T.DBT", with_byte(dbt_iii(), 0, 1));
        }
        std::vector<std::string> arguments{"--yes", "T"};
        if (made) {
            // Goes in front of --yes, so the pass that makes the file runs with --new-memo --yes
            // T.
            arguments.insert(arguments.begin(), "--new-memo");
        }
        // The passes end differently by design: the mended memo file leaves a sound table and 0,
        // while the newly made one is empty and the records' pointers to blocks 1 and 2 find
        // nothing, which gives 1. A status of 2 would mean that no rescue was carried out.
        ASSERT_TRUE(run_program(tabrescue_path(), arguments, dir()).status <= 1);
        ASSERT_TRUE(exists("T.DBF.undo"));
        // The two kinds of later change are deliberately different. The made file grows by a
        // memo's text and its two 0x1A end marks, as when an application writes into it; the
        // mended file keeps its length and changes only byte 0, from 3 to 9. The undo must notice
        // the second as well, so comparing sizes would not be enough.
        const Bytes later = made ? read("T.DBT") + bytes_of("a memo written since\x1A\x1A") : with_byte(read("T.DBT"), 0, 9);
        write("T.DBT", later);
        // Kept so that the comparison after the refusal can show the undo file untouched: the user
        // still has the old bytes after being told no.
        const Bytes undo = read("T.DBF.undo");

        const RunResult run = run_program(tabrescue_path(), {"--undo", "T"}, dir());

        // Status 2 marks a run that did not do its work, as opposed to 1 for a finding. Standard
        // output is empty, without the "Restoring table" line, so the refusal has to come before
        // any restoring starts; otherwise the table could go back while its memo file stays.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, RESCUE_BANNER + "Unable to undo, the file has changed since the rescue -> T.DBT\n");
        EXPECT_BYTES_EQ(read("T.DBT"), later);
        // The rescue of this table touched only the memo file, so the table must have its original
        // bytes before and after the refused undo.
        EXPECT_BYTES_EQ(read("T.DBF"), memo_table(0x83));
        EXPECT_BYTES_EQ(read("T.DBF.undo"), undo);
        // Without this the second pass would find the undo file of the first, and its assertion
        // that a rescue made one would hold even if none had been written.
        std::filesystem::remove(path("T.DBF.undo"));
    }
}

// --new-memo makes a file, which an undo would then have to take away too:
// with --undo it is the user's to say which was meant.
TEST_F(CompanionUndo, NewMemoWithUndoIsAUsageError)
{
    // The memo file is absent on purpose: --new-memo alone would have work to do here, so the
    // absence of T.DBT at the end shows that the option was not acted on.
    write("T.DBF", memo_table(0x83));

    const RunResult run = run_program(tabrescue_path(), {"--undo", "--new-memo", "T"}, dir());

    // The pair is rejected as a usage error, with the usage text behind the message, although
    // there is no undo file either: the conflict of options is what gets reported.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, RESCUE_BANNER + "Options that exclude each other -> --undo --new-memo\n" + RESCUE_USAGE);
    EXPECT_FALSE(exists("T.DBT"));
}

// The memo file's name and the undo file's record of it hold whatever the
// folder is named from: an undo run from elsewhere finds the file beside the table.
TEST_F(CompanionUndo, FindsTheMemoFileBesideTheTableFromAnotherFolder)
{
    // The folder below the scratch folder allows two ways of naming one table: data/T from above
    // and T from inside.
    std::filesystem::create_directory(path("data"));
    write("data/T.DBF", memo_table(0x83));
    write("data/T.DBT", with_byte(dbt_iii(), 0, 1));

    // Rescued from the parent folder. Damage to T.DBT alone makes the memo file the one whose
    // location matters in the undo file.
    ASSERT_EQ(run_program(tabrescue_path(), {"--yes", "data/T"}, dir()).status, 0);
    EXPECT_BYTES_EQ(read("data/T.DBT"), dbt_iii());
    // Now run from inside the folder. Had the undo file kept the path as it was given, data/T.DBT,
    // this run would look for data/data/T.DBT and not find it.
    const RunResult undo = run_program(tabrescue_path(), {"--undo", "T"}, path("data").string());

    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(undo.out, "\tRestoring table ....\n\tRestored T.DBF as it was before the rescue\n"
                        "\tRestored T.DBT as it was before the rescue\n");
    // The damaged next free block 1 is back in place of 3, which proves that the undo reached the
    // same file the rescue had changed and not merely that it printed the line.
    EXPECT_BYTES_EQ(read("data/T.DBT"), with_byte(dbt_iii(), 0, 1));
    EXPECT_BYTES_EQ(read("data/T.DBF"), memo_table(0x83));
    EXPECT_FALSE(exists("data/T.DBF.undo"));
}

// Tests in which a second table, S, gives the rescue its header block. They need more than one
// tabrescue run or files of two tables, which the rows of Companions do not provide for.
class CompanionSound : public ScratchTest {};

// A sound table's header block carries its own index flag, its index beside
// it: over a table without that index, the copy has the flag cleared, in the
// one change that the undo takes back.
TEST_F(CompanionSound, CopiedHeaderLeavesNoFlagOfAnIndexNotThere)
{
    // Two faults at once: a stated count of 5 for two records, and an index flag without T.CDX.
    // The sound table cures neither by a plain copy, since its count belongs to its own records
    // and its flag to its own index.
    const Bytes damaged = with_byte(foxpro2_memo_table(0x01), 4, 5);
    write("T.DBF", damaged);
    write("T.FPT", fpt_64());
    write("S.DBF", foxpro2_memo_table(0x01));
    write("S.FPT", fpt_64());
    // S.CDX makes the flag of S true, so S counts as sound. Its content is filler: 512 zero bytes
    // are enough for its presence to be seen.
    write("S.CDX", Bytes(512, 0));

    // The second name is the sound table; only T is to be changed.
    const RunResult rescue = run_program(tabrescue_path(), {"--yes", "T", "S"}, dir());

    EXPECT_EQ(rescue.status, 0);
    EXPECT_EQ(rescue.err, RESCUE_BANNER + "WARNING - Stated record count 5 differs from the records present, 2\n" +
                              CDX_MISSING);
    // The header block is 97 bytes, 32 + 2 * 32 + 1. Between the damaged table and the result only
    // two places differ: the count at byte 4, from 5 to 2, and the flags at byte 28, from 01 to
    // 00. The plan names the first as the record count and counts the second as the one other
    // byte, then explains it.
    EXPECT_EQ(rescue.out,
              "\tReading table ....\n" + NOT_SOUND +
                  "\n\tRescue plan ....\n"
                  "\t  at 0: the header block of S.DBF (97 bytes):\n"
                  "\t\trecord count 5 -> 2: 2 whole records behind the header\n"
                  "\t\t1 other byte, in the first 32 bytes\n"
                  "\t\tits table flags 0x01 -> 0x00: no T.CDX beside the table, which\n"
                  "\t\treaders would refuse to open it without; rebuild the index in\n"
                  "\t\tthe application afterwards\n" + FIRST_RECORD_ADA +
                  RESCUED + "\n\t        verdict: sound\n" + UNDO_LINE);
    // The result has flag 0 although S carries 0x01. Comparing with the builder's default table
    // also shows that the records were not touched.
    EXPECT_BYTES_EQ(read("T.DBF"), foxpro2_memo_table());
    EXPECT_BYTES_EQ(read("T.FPT"), fpt_64());

    const RunResult undo = run_program(tabrescue_path(), {"--undo", "T"}, dir());
    EXPECT_EQ(undo.status, 0) << undo.err;
    // One undo takes back the count and the flag together, so no second undo step is needed for
    // the flag that was cleared on top of the copied header.
    EXPECT_BYTES_EQ(read("T.DBF"), damaged);
    EXPECT_FALSE(exists("T.DBF.undo"));
}

// A lost intro tells no memo file's kind; a sound table's version byte does:
// both programs name the sound table for --new-memo, which makes the file of
// its kind; the undo removes it.
TEST_F(CompanionSound, MemoFileMadeOfTheKindTheSoundTableCallsFor)
{
    // Spelled out here because, with version byte 0x00, the programs cannot tell which kind of
    // memo file belongs to the table and name both candidates, which also wraps the warning
    // differently from MEMO_MISSING. The figures come from the field list: 97 is 32 + 2 * 32 + 1
    // and 21 is 1 + 10 + 10.
    const std::string intro_lost =
        "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
        "WARNING - Stated header size 0 differs from where the records start, 97\n"
        "WARNING - Stated record size 0 differs from 1 + the field lengths, 21\n"
        "WARNING - Stated record count 0 differs from the records present, 2\n"
        "WARNING - No memo file beside the table: T.DBT or T.FPT is missing, and most\n"
        "          readers refuse to open the table (\"Memo file is missing or is\n"
        "          invalid\")\n";
    // T has lost its first 32 bytes and has no memo file, while S is whole with one. The two have
    // the same fields, which a header copied from S must match.
    const Bytes damaged = zero_intro(foxpro2_memo_table());
    write("T.DBF", damaged);
    write("S.DBF", foxpro2_memo_table());
    write("S.FPT", fpt_64());

    const RunResult check = run_program(tabcheck_path(), {"T"}, dir());
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, CHECK_BANNER + intro_lost);
    // From the sound table's part on: the salvage's commands before it quote as the host's shell does.
    const std::string sound_part = "\tor, with a sound table of the same structure (SOUND) at hand:\n";
    // The page is checked in two parts. This one only has to occur somewhere, as the commands that
    // follow it vary with the platform's quoting.
    ASSERT_NE(check.out.find(NOT_SOUND + "\tThe field list survived, the table's first 32 bytes did not. Rescue it\n"
    "\twith:\n"),
              std::string::npos);
    ASSERT_NE(check.out.find(sound_part), std::string::npos) << check.out;
    // From the sound table's line to the end the page is exact again. The command shown already
    // includes --new-memo, because the sound table alone would leave the table without its memo
    // file.
    EXPECT_EQ(check.out.substr(check.out.find(sound_part)),
              sound_part +
                  "\t\ttabrescue --new-memo T.DBF SOUND\n" + SUCH_A_TABLE +
                  "\tWhat T.DBT or T.FPT held is lost; a backup of it brings it back. With\n"
                  "\t--new-memo and a sound table, tabrescue writes an empty one of that\n"
                  "\ttable's kind, so that the table opens with its memo fields empty (or\n"
                  "\tfailing, by reader).\n" + CHECK_AGAIN);

    // First without --new-memo: a sound table supplies a header but is no consent to make a file,
    // so the rescue is refused as a whole and the header is not mended by itself.
    const RunResult refused = run_program(tabrescue_path(), {"--yes", "T", "S"}, dir());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, RESCUE_BANNER + intro_lost);
    // With S given, the advice names T.FPT alone, where tabcheck had to write "T.DBT or T.FPT":
    // the version byte 0xF5 of S settles the kind. The suggested command repeats both tables so
    // that it can be run as it stands.
    EXPECT_EQ(refused.out, "\tReading table ....\n" + NOT_SOUND +
                               "\tNo rescue it is sure of: T.FPT is missing, and what it held does not\n"
                               "\tcome back.\n"
                               "\tSo that the table opens, its memo fields empty (or failing, by reader):\n"
                               "\t\ttabrescue --new-memo T.DBF S.DBF\n");
    // The refusal must come before the first write, for the table as well as for the memo file,
    // since the next run starts from this same folder.
    EXPECT_BYTES_EQ(read("T.DBF"), damaged);
    EXPECT_FALSE(exists("T.FPT"));

    // The same call with the option added. It ends with 1 despite having done what was asked: the
    // header is whole again, but the records still point at memos that no longer exist.
    const RunResult rescue = run_program(tabrescue_path(), {"--yes", "--new-memo", "T", "S"}, dir());
    EXPECT_EQ(rescue.status, 1);
    // The first group of warnings is from the reading before the rescue, the last two from the
    // check after it. Blocks 8 and 9 of 64 bytes begin at 512 and 576, and the new file ends at
    // 512.
    EXPECT_EQ(rescue.err, RESCUE_BANNER + intro_lost +
                              "WARNING - Record 1 NOTE: memo block 8 lies outside T.FPT (512 bytes)\n"
                              "WARNING - Record 2 NOTE: memo block 9 lies outside T.FPT (512 bytes)\n");
    // The date 2024-03-14 is taken over with the header block of S, whereas the rescue without a
    // sound table writes the day of the run. The count is worked out from T's own records. The
    // table's changes come first in the plan, then the file to be made.
    EXPECT_EQ(rescue.out,
              "\tReading table ....\n" + NOT_SOUND +
                  "\n\tRescue plan ....\n"
                  "\t  at 0: the header block of S.DBF (97 bytes):\n"
                  "\t\tversion 0x00 -> 0xF5\n"
                  "\t\tdate of last update not a date (0 0 0) -> 2024-03-14\n"
                  "\t\trecord count 0 -> 2: 2 whole records behind the header\n"
                  "\t\theader size 0 -> 97, record size 0 -> 21\n"
                  "\tmake T.FPT:\n"
                  "\t  at 0: append 00 00 00 0A ... (512 bytes)\n"
                  "\t\tan empty FoxPro memo file, next free block 10: the table opens,\n"
                  "\t\tand its memo fields read empty or fail, by reader; what the lost\n"
                  "\t\tfile held does not come back\n" + FIRST_RECORD_ADA +
                  RESCUED + NOT_SOUND + UNDO_LINE);
    EXPECT_BYTES_EQ(read("T.DBF"), foxpro2_memo_table());
    // Big-endian throughout: next free block 10 in bytes 0 to 3, block size 64 in bytes 6 and 7,
    // and zeros up to 512. It is 10 and not 8, the first block behind the header, because the
    // records still point at 8 and 9: a memo written there later would turn up in a record it does
    // not belong to.
    EXPECT_BYTES_EQ(read("T.FPT"), Bytes{0, 0, 0, 10, 0, 0, 0, 64} + Bytes(504, 0));

    // The undo names only T and needs no sound table, since the undo file holds what the table had
    // before.
    const RunResult undo = run_program(tabrescue_path(), {"--undo", "T"}, dir());
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(undo.out, "\tRestoring table ....\n\tRestored T.DBF as it was before the rescue\n"
                        "\tRemoved T.FPT, which the rescue made\n");
    // Both halves of the rescue must go back: the first 32 bytes are zero again and the made memo
    // file is gone, not emptied.
    EXPECT_BYTES_EQ(read("T.DBF"), damaged);
    EXPECT_FALSE(exists("T.FPT"));
    EXPECT_FALSE(exists("T.DBF.undo"));
}

// A memo file that is there and cannot be read: a finding with the system's
// reason, never a sound table, and nothing changed by tabrescue.
struct UnreadableCase {
    const char* label;
    Files files;
    // Has the form call:file:error number. "open_named:T.FPT:13" makes opening T.FPT fail with
    // error 13, which appears as "Permission denied", and 5 gives "Input/output error". An empty
    // string lets calls run as usual.
    std::string fail_call;     // the shim's failure, or none
    // A different way to be unreadable, without a failing call: the name exists but is no regular
    // file. The file is then left out of the row's files, as it has no bytes to write or to
    // compare.
    bool memo_is_fifo;         // T.FPT is a FIFO instead
    std::string memo;          // its name
    // The system's words for the failure, quoted in the warning and again in tabrescue's refusal.
    // Its length decides where the warning's reader sees the bracket, not where the expected line
    // breaks.
    std::string reason;
    // Empty in the rows where the memo file is the only trouble. It ends with its own newline, as
    // it is put directly in front of the finding.
    std::string other_warning;  // before the finding
    std::string check_advice;  // behind the verdict on tabcheck's page
    // The brief line gives a single cause. With a wrong count in the table as well, the row
    // expects the count and its rescue there, and not the memo file.
    std::string brief;         // the -q line behind "T.DBF: not sound: "
    std::string rescue_why;    // tabrescue's lines behind its verdict
};

// Uses the same scratch folder as the other suites, but with rows of its own shape, because the
// damage lies in how a file behaves when opened and not in its bytes.
class MemoUnreadable : public ScratchTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(MemoUnreadable, IsAFindingAndNeverSound)
{
    const UnreadableCase& c = GetParam();
    // Rows that need neither means would still run on Windows programs; the condition looks at the
    // row and not just at the platform.
    if (runs_windows_programs() && (!c.fail_call.empty() || c.memo_is_fifo)) {
        GTEST_SKIP() << "the call-failing shim is preloaded into Linux programs only, and FIFOs are POSIX's";
    }
    for (const auto& [name, bytes] : c.files) {
        write(name, bytes);
    }
    if (c.memo_is_fifo) {
        // An assertion, since without the FIFO the rest would test an absent memo file, which is a
        // different finding with different words.
        ASSERT_EQ(mkfifo(path(c.memo).c_str(), 0644), 0);
    }
    RunOptions options;
    options.fail_call = c.fail_call;
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does so here. The limit turns a program that waits in this way into a failed test instead of
    // one that hangs.
    options.time_limit_seconds = 10;
    // One text serves tabcheck and tabrescue. The finding on the memo file comes after any warning
    // on the table's own header, as in the row where the count is wrong too.
    const std::string warning = c.other_warning + "WARNING - " + c.memo + " is there and cannot be read (" + c.reason +
                                "): none of its\n          memos is checked\n";

    const RunResult page = run_program(tabcheck_path(), {"T"}, dir(), options);
    EXPECT_EQ(page.status, 1);
    EXPECT_EQ(page.err, CHECK_BANNER + warning);
    // An assertion again because of the substr below. Only the part from the companions on is
    // compared.
    const auto from = page.out.find("\tFiles beside it ....\n");
    ASSERT_NE(from, std::string::npos) << page.out;
    // The page shows the memo file's name and nothing more: no kind, size, header or pointer
    // count, since none of these could be read. The verdict must be "not sound" although the table
    // itself may have no fault.
    EXPECT_EQ(page.out.substr(from),
              "\tFiles beside it ....\n\t      memo file: " + c.memo + "\n" + NOT_SOUND + c.check_advice);

    // The totals put the table under "not sound" and not under "unreadable or not tables": that
    // group is for the table file itself, which was read here without trouble.
    const RunResult brief = run_program(tabcheck_path(), {"-q", "T"}, dir(), options);
    EXPECT_EQ(brief.status, 1);
    EXPECT_EQ(brief.out,
              "T.DBF: not sound: " + c.brief + "\n1 table: 0 sound, 1 not sound, 0 unreadable or not tables\n");

    // The same failure is in force for the rescue, so it too has to work without the memo file.
    // Even with --yes it must end in a refusal.
    const RunResult rescue = run_program(tabrescue_path(), {"--yes", "T"}, dir(), options);
    EXPECT_EQ(rescue.status, 1);
    EXPECT_EQ(rescue.err, RESCUE_BANNER + warning);
    EXPECT_EQ(rescue.out, "\tReading table ....\n" + NOT_SOUND + c.rescue_why);
    // Gathers the folder here by a loop of its own, not by leaving out T.DBF.undo: an undo file
    // written in spite of the refusal would appear as an extra name and fail the comparison.
    Files found;
    for (const auto& entry : std::filesystem::directory_iterator(dir())) {
        // Skips the FIFO, as reading it would wait for a writer that does not exist.
        if (entry.is_regular_file()) {
            found[entry.path().filename().string()] = read(entry.path().filename().string());
        }
    }
    EXPECT_FILES_EQ(found, c.files);
}

// tabrescue's refusal, its first line as the reason's length lets it fill.
std::string refused(const std::string& first_line)
{
    // The caller's text ends with ", and", and the sentence goes on in the fixed second line. The
    // break stands at the same word in every row because the first line has room for the longest
    // reason used, "Input/output error".
    return "\tNo rescue it is sure of: " + first_line +
           "\n\ttabrescue changes no table whose memo file it cannot judge.\n\tOnce it can be read:\n\t\ttabrescue "
           "T.DBF\n";
}

std::string make_readable(const std::string& memo)
{
    // Stands in tabcheck's advice only; tabrescue closes with its own words and the command to
    // repeat.
    return "\tMake " + memo + " readable first (its permissions, its disk).\n";
}

std::string unjudged()
{
    // The cause given in brief for a table whose own header has no fault. No command follows it,
    // as tabrescue would refuse.
    return "memo file unreadable; no sure rescue";
}

// A sound table with a sound memo file: whatever the programs find in the rows that use it comes
// from the failing call and not from the bytes. It must stand above the rows, which copy it.
const Files FPT_TABLE{{"T.DBF", foxpro2_memo_table()}, {"T.FPT", fpt_64()}};

// The rows vary one thing at a time: the error, the kind of memo file, a FIFO in its place, and a
// second fault. In the last one the count 5 could be mended to 2 without the memo file, yet
// tabrescue refuses that as well. Its expected advice is COUNT_RESCUE without its last line, then
// the line on making T.FPT readable, then that last line again, so that checking again stays the
// final step.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemoUnreadable,
    ::testing::Values(
        UnreadableCase{"fpt_no_permission", FPT_TABLE, "open_named:T.FPT:13", false, "T.FPT", "Permission denied", "",
                       make_readable("T.FPT"), unjudged(),
                       refused("T.FPT cannot be read (Permission denied), and")},
        UnreadableCase{"fpt_input_output_error", FPT_TABLE, "open_named:T.FPT:5", false, "T.FPT",
                       "Input/output error", "", make_readable("T.FPT"), unjudged(),
                       refused("T.FPT cannot be read (Input/output error), and")},
        UnreadableCase{"dbt_no_permission", {{"T.DBF", memo_table(0x83)}, {"T.DBT", dbt_iii()}}, "open_named:T.DBT:13",
                       false, "T.DBT", "Permission denied", "", make_readable("T.DBT"),
                       unjudged(), refused("T.DBT cannot be read (Permission denied), and")},
        UnreadableCase{"fpt_a_fifo", {{"T.DBF", foxpro2_memo_table()}}, "", true, "T.FPT", "Not a regular file", "",
                       make_readable("T.FPT"), unjudged(),
                       refused("T.FPT cannot be read (Not a regular file), and")},
        // A count to mend as well: the rescue of the table waits for its memo file too.
        UnreadableCase{"with_a_count_to_mend", {{"T.DBF", with_byte(foxpro2_memo_table(), 4, 5)}, {"T.FPT", fpt_64()}},
                       "open_named:T.FPT:13", false, "T.FPT", "Permission denied",
                       "WARNING - Stated record count 5 differs from the records present, 2\n",
                       COUNT_RESCUE.substr(0, COUNT_RESCUE.size() - CHECK_AGAIN.size()) + make_readable("T.FPT") +
                           CHECK_AGAIN,
                       "record count wrong; rescue: tabrescue T.DBF",
                       refused("T.FPT cannot be read (Permission denied), and")}),
    LabelName{});

}  // namespace
}  // namespace tabkit::test
