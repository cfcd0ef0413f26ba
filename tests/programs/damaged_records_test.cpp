// Damage inside the records: tabcheck lists the damaged stretches and points
// to --salvage, tabrescue refuses a header rescue, and tabrescue --salvage
// writes the whole records to a new table and the rest to NEW.rejects,
// leaving the table as it was.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"
#include "shop_fixture.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

// Runs tabcheck and tabrescue on tables damaged in known places and compares their output, exit
// status and files with expected values worked out apart from them. The helpers build a sound
// table, damage it at a computed offset, and build again, from the undamaged records, the table
// and the rejects a salvage should leave. The parameterized suites feed such cases through one
// test body, and the plain tests cover a cut, a sound table and refusals. Runs within a test share
// one scratch directory, so their order matters: what one run leaves there decides whether the
// next may write.
class DamagedRecords : public ScratchTest {
protected:
    RunResult run(const std::string& program, const std::vector<std::string>& arguments)
    {
        // Handing over the scratch directory is what lets the tests name their files as bare T and
        // NEW.
        return run_program(program, arguments, dir());
    }
};

// `count` bytes removed at `at`.
Bytes without_bytes(Bytes bytes, std::size_t at, std::size_t count)
{
    // The range is half open and must lie inside the table: at + count may equal the size but not
    // pass it.
    bytes.erase(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + count));
    return bytes;
}

// Two bytes inserted in the fourth record: the flags behind stay blank, the values go out of step.
Bytes shop_with_bytes_inserted()
{
    // That is offset 225 + 3 * 40 + 20 = 365, inside record 4, which starts at 345. From there on
    // the bytes lie 2 further back than the header's record size implies.
    return with_inserted(shop_table(), SHOP_HEADER + 3 * SHOP_RECORD + 20, bytes_of("XY"));
}

// Builds the table a salvage should write from the fixture's records, not from the damaged bytes,
// so a fault in the salvage cannot slip into the expected value. Record numbers count from 0 here,
// while the programs print them from 1.
Bytes shop_without(const std::vector<std::size_t>& left_out)
{
    Bytes records;
    // Counts the records kept, since the new table's header must state that number and not the 12
    // of the old one.
    std::uint32_t count = 0;
    for (std::size_t k = 0; k < SHOP_RECORDS; ++k) {
        if (std::find(left_out.begin(), left_out.end(), k) == left_out.end()) {
            records = records + shop_record(k);
            ++count;
        }
    }
    // The slots repeat the structure that FIELDS_PAGE lists; a change to the shop fixture's fields
    // has to be made in both places.
    return table3({slot3("ITEM", 'C', 12), slot3("PRICE", 'N', 8, 2), slot3("BOUGHT", 'D', 8), slot3("PAID", 'L', 1),
                   slot3("QTY", 'N', 4), slot3("CODE", 'C', 6)},
                  records, count);
}

// NEW.DBF.rejects for one stretch: its line, its bytes from the table, a line feed.
Bytes rejected(const Bytes& table, std::size_t at, std::size_t length, const std::string& words)
{
    // Numbers stand here without separators, unlike in the printed stretches: a stretch shown as
    // bytes 2,109 to 2,169 becomes "at 2109, 61 bytes: " in the rejects.
    std::string line = "at ";
    line.append(std::to_string(at)).append(", ").append(std::to_string(length)).append(" bytes: ").append(words);
    // The bytes go in raw and may hold line feeds or zeros themselves, so a reader has to go by
    // the length in the line, not look for the closing line feed.
    return bytes_of(line + "\n") +
           Bytes(table.begin() + static_cast<long>(at), table.begin() + static_cast<long>(at + length)) + Bytes{'\n'};
}

// The sizes follow from the fields: 32 + 6 * 32 + 1 = 225 for the header, and 1 + 12 + 8 + 8 + 1 +
// 4 + 6 = 40 for a record, the leading 1 being the deletion flag. The last two lines hold only for
// damaged tables, where the records do not line up.
const std::string FIELDS_PAGE =
    "\tFields ....\n"
    "\t       1  ITEM       C  12  0\n"
    "\t       2  PRICE      N   8  2\n"
    "\t       3  BOUGHT     D   8  0\n"
    "\t       4  PAID       L   1  0\n"
    "\t       5  QTY        N   4  0\n"
    "\t       6  CODE       C   6  0\n"
    "\t     field list: 6 fields, ending at the header terminator\n"
    "\t  by the fields: header size 225, record size 40\n"
    "\n"
    "\tWalking records ....\n"
    "\t     records at: header size 225, record size 40, as stated, but do not\n"
    "\t                 line up\n";

const std::string FLAGS_ADVICE =
    "\tSome records are damaged, or they do not lie where the header says.\n";
// Shared by tabcheck's advice and both of tabrescue's refusals, so the two programs must give this
// command in the same words.
const std::string SALVAGE_STEPS =
    "\tThe whole records can go to a new table NEW, the rest to NEW.rejects:\n"
    "\t\ttabrescue --salvage NEW T.DBF\n";
// Behind the salvage, where the flags are damaged: the header may be another table's.
const std::string SOUND_TABLE_STEPS =
    "\tWhere the header is another table's, a sound table of the same structure\n"
    "\t(SOUND) rescues it:\n"
    "\t\ttabrescue T.DBF SOUND\n"
    "\tSuch a table: this one from a backup, the same table in another copy of\n"
    "\tthe application's data, or the empty table the application creates.\n";
// tabcheck's wording. tabrescue says the same with other line breaks in OUT_OF_STEP_REFUSAL, so a
// change of words has to be made in both.
const std::string OUT_OF_STEP_ADVICE =
    "\tThe records go out of step inside the table, as where bytes are inserted\n"
    "\tor lost: no header rescue mends that, and no record is cut.\n";
// Joins strings defined above it. Constants at namespace scope are initialized from top to bottom
// within a file, so SALVAGE_STEPS and SOUND_TABLE_STEPS must stay in front.
const std::string FLAGS_REFUSAL =
    "\tNo rescue it is sure of: records begin with neither a blank nor \"*\":\n"
    "\tthey are damaged themselves, or lie elsewhere.\n" +
    SALVAGE_STEPS + SOUND_TABLE_STEPS;
// Behind the stretches, where one takes in a record that reads whole.
const std::string WHOLE_NEXT_TO_DAMAGE =
    "\t  (a record that reads whole next to damage is left out with it: the\n"
    "\t   damage may reach into it where nothing shows)\n";

// Unlike FLAGS_REFUSAL it leaves out SOUND_TABLE_STEPS: with the flags blank nothing hints at
// another table's header, and a header rescue cannot mend bytes inserted or lost.
const std::string OUT_OF_STEP_REFUSAL =
    "\tNo rescue it is sure of: the records go out of step inside the table, as\n"
    "\twhere bytes are inserted or lost; no header rescue mends that, and no\n"
    "\trecord is cut.\n" +
    SALVAGE_STEPS;

// One kind of damage to the shop table with the text and files expected for it. The strings are
// pieces that the test joins with the fixed lines between them, so each has to bring its own line
// ends.
struct Damaged {
    const char* label;
    Bytes table;
    std::string warning;  // behind the banner, from both programs
    std::string walk;     // tabcheck's lines behind "records at", up to the stretches
    std::string stretches;  // the stretches and their sum, as both programs print them
    std::string advice;     // tabcheck's, up to the salvage
    std::string after;      // tabcheck's advice behind the salvage
    std::string refusal;    // tabrescue's lines behind the verdict
    // Used twice: its size gives the kept and left-out counts in the output, its numbers pick the
    // records missing from NEW.DBF.
    std::vector<std::size_t> left_out;  // the records, from 0
    // The whole expected content of NEW.DBF.rejects, not just a part to look for.
    Bytes rejects;
};

class DamagedRecordsSalvaged : public DamagedRecords, public ::testing::WithParamInterface<Damaged> {};

// Goes from runs that must write nothing to the one that writes, then repeats that one. A file
// left behind by the refused or the dry run would fail the checks here or make the salvage stop,
// as the last run shows.
TEST_P(DamagedRecordsSalvaged, ReportedRefusedAndSalvaged)
{
    const Damaged& c = GetParam();
    write("T.DBF", c.table);

    const RunResult check = run(tabcheck_path(), {"T"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, CHECK_BANNER + c.warning);
    // Only the output from the field list on is compared; what tabcheck prints in front of it is
    // left open.
    const auto fields = check.out.find("\tFields ....\n");
    // Has to stop the test here, since substr() throws when it is given npos.
    ASSERT_NE(fields, std::string::npos) << check.out;
    EXPECT_EQ(check.out.substr(fields), FIELDS_PAGE + c.walk +
                                            "\n\tDamaged stretches, at header size 225 and record size 40 ....\n" +
                                            c.stretches + "\n\t        verdict: not sound\n" + c.advice +
                                            SALVAGE_STEPS + c.after + "\tThen check again: tabcheck T.DBF\n");

    // Even with --yes, tabrescue must not touch the header where the records themselves are
    // damaged. The missing undo file shows that no rescue was begun.
    const RunResult refused = run(tabrescue_path(), {"--yes", "T"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, RESCUE_BANNER + c.warning);
    EXPECT_EQ(refused.out, "\tReading table ....\n\n\t        verdict: not sound\n" + c.refusal);
    EXPECT_FALSE(exists("T.DBF.undo"));

    // The dry run ends with 1, as for any table here that is not sound, while the real salvage
    // ends with 0 once its new table is written and checked.
    const RunResult dry = run(tabrescue_path(), {"--dry-run", "--salvage", "NEW", "T"});
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(dry.err, RESCUE_BANNER + c.warning);
    // Shared by the dry run and the real one, which holds the dry run to announcing the same
    // stretches the salvage then leaves out.
    const std::string salvage_plan = "\tReading table ....\n\n\t        verdict: not sound\n"
                                     "\n\tSalvage, at header size 225 and record size 40 ....\n" +
                                     c.stretches;
    EXPECT_EQ(dry.out, salvage_plan + "\tDry run: nothing written.\n");
    EXPECT_FALSE(exists("NEW.DBF"));
    EXPECT_FALSE(exists("NEW.DBF.rejects"));

    const RunResult salvage = run(tabrescue_path(), {"--salvage", "NEW", "T"});
    EXPECT_EQ(salvage.status, 0);
    EXPECT_EQ(salvage.err, RESCUE_BANNER + c.warning);
    const std::size_t kept = SHOP_RECORDS - c.left_out.size();
    // "in 1 stretch" is fixed text, so a case added to this suite must damage a single stretch.
    EXPECT_EQ(salvage.out, salvage_plan +
                               "\tWriting NEW.DBF ....\n"
                               "\tWriting NEW.DBF.rejects ....\n"
                               "\tChecking NEW.DBF ....\n"
                               "\n"
                               "\t        verdict: sound\n" +
                               std::string("\t").append(std::to_string(kept)).append(" records kept, ") +
                               std::to_string(c.left_out.size()) +
                               " left out in 1 stretch: NEW.DBF.rejects\n");
    // The new table is compared byte for byte, which takes in the header's record count and the
    // end marker as well as the records.
    EXPECT_BYTES_EQ(read("NEW.DBF"), shop_without(c.left_out));
    EXPECT_BYTES_EQ(read("NEW.DBF.rejects"), c.rejects);
    EXPECT_BYTES_EQ(read("T.DBF"), c.table);
    EXPECT_FALSE(exists("T.DBF.undo"));

    // A second salvage finds NEW there and writes nothing.
    const RunResult again = run(tabrescue_path(), {"--salvage", "NEW", "T"});
    // Status 2 sets a refusal to start apart from the 1 of a table that is not sound. Output is
    // empty and the error lacks the table's warning, so the refusal comes before any report on
    // T.DBF.
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, RESCUE_BANNER + "Unable to salvage into a file that is there -> NEW.DBF\n");
    EXPECT_BYTES_EQ(read("NEW.DBF"), shop_without(c.left_out));
    EXPECT_BYTES_EQ(read("NEW.DBF.rejects"), c.rejects);
}

// Inserted: 2 bytes at 365 in record 4; records 3 to 5 go, from 305, 3 * 40 + 2 = 122 bytes.
// Zeros: 60 bytes from 425 cover record 6 and the first 20 bytes of record 7, so both flags are
// lost and 80 bytes go. Removed: 3 bytes at 519 leave record 8 with 37 bytes, 505 to 541; the walk
// in steps of 40 then finds 11 records, and the flags of 9 to 11 land on other bytes.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedRecordsSalvaged,
    ::testing::Values(
        Damaged{"bytes_inserted_behind_blank_flags", shop_with_bytes_inserted(),
                "WARNING - The values go out of step in record 4 and come back in step further\n"
                "          on, as where bytes are inserted, lost or overwritten\n",
                "\t deletion flags: 12 in use, 0 deleted, 0 neither blank nor *\n"
                "\t         values: 41% of 48 sampled parse\n",
                // Records 3 and 5 read whole, yet the bytes may have gone into either.
                "\t  records 3 to 5, bytes 305 to 426: bytes that fit no record: 2 bytes\n"
                "\t    inserted\n"
                "\t  9 records whole, 3 left out in 1 stretch\n" + WHOLE_NEXT_TO_DAMAGE,
                OUT_OF_STEP_ADVICE, "", OUT_OF_STEP_REFUSAL, {2, 3, 4},
                rejected(shop_with_bytes_inserted(), 305, 122, "bytes that fit no record: 2 bytes inserted")},
        Damaged{"zeros_over_records", with_bytes(shop_table(), SHOP_HEADER + 5 * SHOP_RECORD, Bytes(60, 0)),
                "WARNING - 2 records begin with neither a blank nor \"*\", the first is record 6\n",
                "\t deletion flags: 10 in use, 0 deleted, 2 neither blank nor *\n",
                "\t  records 6 to 7, bytes 425 to 504: bytes that fit no record\n"
                "\t  10 records whole, 2 left out in 1 stretch\n",
                FLAGS_ADVICE, SOUND_TABLE_STEPS, FLAGS_REFUSAL, {5, 6},
                rejected(with_bytes(shop_table(), SHOP_HEADER + 5 * SHOP_RECORD, Bytes(60, 0)), 425, 80,
                         "bytes that fit no record")},
        Damaged{"bytes_removed", without_bytes(shop_table(), SHOP_HEADER + 7 * SHOP_RECORD + 14, 3),
                "WARNING - 3 records begin with neither a blank nor \"*\", the first is record 9\n",
                "\t deletion flags: 8 in use, 0 deleted, 3 neither blank nor *\n",
                "\t  record 8, bytes 505 to 541: bytes that fit no record: 3 bytes lost\n"
                "\t  11 records whole, 1 left out in 1 stretch\n",
                FLAGS_ADVICE, SOUND_TABLE_STEPS, FLAGS_REFUSAL, {7},
                rejected(without_bytes(shop_table(), SHOP_HEADER + 7 * SHOP_RECORD + 14, 3), 505, 37,
                         "bytes that fit no record: 3 bytes lost")}),
    LabelName{});

// A byte too many behind seven records of one number each, which read whole
// at either step: nothing tells which records a salvage could keep, so
// neither program offers one.
TEST_F(DamagedRecords, NoSalvageIsOfferedWhereNoRecordIsSurelyWhole)
{
    Bytes records;
    for (int k = 1; k <= 7; ++k) {
        // Nine blanks and a digit: the flag and a right-aligned number of width 9, 10 bytes in
        // all. It holds only while k has one digit.
        records = records + bytes_of(std::string("         ").append(std::to_string(k)));
    }
    const Bytes plain = table3({slot3("ID", 'N', 9)}, records, 7);
    // The records now take 7 * 10 + 1 bytes. The file ends in "77", so its last 10 bytes, eight
    // blanks and 77, read as a record too, one byte out of step with the count from the header.
    const Bytes table = with_byte(plain, plain.size() - 1, '7');  // the marker's place
    write("T.DBF", table);

    const RunResult check = run(tabcheck_path(), {"T"});
    EXPECT_EQ(check.status, 1);
    const auto walk = check.out.find("\tWalking records ....\n");
    ASSERT_NE(walk, std::string::npos) << check.out;
    // Compared to the very end, so that a salvage command added behind the advice would fail the
    // test.
    EXPECT_EQ(check.out.substr(walk),
              "\tWalking records ....\n"
              "\t     records at: header size 65, record size 10, as stated\n"
              "\t        records: 7\n"
              "\t    behind them: 1 byte, likely inserted among the records\n"
              "\t deletion flags: 7 in use, 0 deleted, 0 neither blank nor *\n"
              "\n"
              "\t        verdict: not sound\n"
              "\tThe records go out of step inside the table, as where bytes are inserted\n"
              "\tor lost: no header rescue mends that, and no record is cut.\n");
    const RunResult refused = run(tabrescue_path(), {"--yes", "T"});
    EXPECT_EQ(refused.status, 1);
    // This is OUT_OF_STEP_REFUSAL without SALVAGE_STEPS, written out in full because the missing
    // steps are the point.
    EXPECT_EQ(refused.out,
              "\tReading table ....\n"
              "\n"
              "\t        verdict: not sound\n"
              "\tNo rescue it is sure of: the records go out of step inside the table, as\n"
              "\twhere bytes are inserted or lost; no header rescue mends that, and no\n"
              "\trecord is cut.\n");
    EXPECT_BYTES_EQ(read("T.DBF"), table);
}

// Records of codes and names, cut inside the last one with the marker: the
// last records, read back from the end, are out of step and must not teach
// what the first ones look like; the cut is a partial record to cut off, not
// bytes inserted among the records.
TEST_F(DamagedRecords, ACutIsNoInsertionWhereRecordsReadWholeAtAnotherStep)
{
    const char* const towns[] = {"Tsuchiura", "Koga", "Ryugasaki", "Shimotsuma", "Ninomiya", "Aikawa", "Kiyokawa"};
    const char* const kinds[] = {"-shi", "-machi", "-mura"};
    Bytes records;
    for (int k = 0; k < 200; ++k) {
        char text[128];
        // Gives 1 + 10 + 17 + 4 = 32 characters. The longest name, Shimotsuma-machi, has 16 and
        // fits; a name over 17 would widen the text and push the number out of its column. The
        // temporary string lives until the call is over, so its c_str() stays valid.
        std::snprintf(text, sizeof text, " %-10d%-17s%4d", 8203 + 7 * k, (std::string(towns[k % 7]) + kinds[k % 3]).c_str(),
                      k);
        // Takes exactly the record's 32 bytes, without the terminating zero.
        records = records + Bytes(text, text + 32);
    }
    const Bytes whole = table3({slot3("GEOCODE", 'C', 10), slot3("AREANAME", 'C', 17), slot3("AREAID", 'N', 4)},
                               records, 200);
    // The whole table has 129 + 200 * 32 + 1 = 6530 bytes. Cutting 10 takes the marker and 9 bytes
    // of record 200, which leaves 199 records and 23 bytes of the last.
    const Bytes table = cut(whole, whole.size() - 10);
    write("T.DBF", table);

    const RunResult check = run(tabcheck_path(), {"T"});
    EXPECT_EQ(check.status, 1);
    const auto walk = check.out.find("\tWalking records ....\n");
    ASSERT_NE(walk, std::string::npos) << check.out;
    // The length for truncate is where the last whole record ends: 129 + 199 * 32 = 6497. The
    // printf then puts back the end marker, octal 032 being 0x1A.
    EXPECT_EQ(check.out.substr(walk),
              "\tWalking records ....\n"
              "\t     records at: header size 129, record size 32, as stated\n"
              "\t        records: 199\n"
              "\t    behind them: 23 bytes, a partial record\n"
              "\t deletion flags: 199 in use, 0 deleted, 0 neither blank nor *\n"
              "\n"
              "\t        verdict: not sound\n"
              "\tThe header is sound but for its record count, and a partial record ends\n"
              "\tthe file. Rescue it with:\n"
              "\t\ttabrescue T.DBF\n"
              "\tor by hand:\n"
              "\t\ttabmend T.DBF T.DBF '?'\n"
              "\t\ttruncate -s 6497 T.DBF\n"
              "\t\tprintf '\\032' >> T.DBF\n"
              "\tThen check again: tabcheck T.DBF\n");
}

// The memo fields keep their block numbers, so the new table gets a copy of
// the memo file beside it; one that is there already is not overwritten.
struct MemoKind {
    const char* label;
    std::uint8_t version;
    const char* extension;
    Bytes memo;
    // Added to a record's number modulo 2, so the records point in turn to this block and the one
    // behind it: 1 and 2 for dbase_iii, 8 and 9 for foxpro.
    int first_block;  // the first of the memo file's two memos
};

class SalvageMemo : public DamagedRecords, public ::testing::WithParamInterface<MemoKind> {};

// Damages one record, salvages, then salvages again with only the memo copy left in the way.
TEST_P(SalvageMemo, SalvageCopiesTheMemoFile)
{
    const MemoKind& c = GetParam();
    // Builds records by their number, so a record has the same name and block whichever others are
    // left out. The expected table can then be made from the shorter list without renumbering.
    const auto memo_records = [&c](const std::vector<int>& numbers) {
        Bytes records;
        for (const int k : numbers) {
            char text[128];
            std::snprintf(text, sizeof text, " name%-6d%10d", k, k % 2 + c.first_block);
            // 21 bytes: the flag, 10 of NAME and 10 of NOTE.
            records = records + Bytes(text, text + 21);
        }
        return records;
    };
    const std::vector<Bytes> slots{slot3("NAME", 'C', 10), slot3("NOTE", 'M', 10)};
    std::vector<int> all;
    for (int k = 0; k < 12; ++k) {
        all.push_back(k);
    }
    // The header takes 32 + 2 * 32 + 1 = 97 bytes, so offset 97 + 5 * 21 = 202 is the deletion
    // flag of record 6. Only that one byte is wrong.
    const Bytes table =
        with_byte(table3_with(c.version, slots, {}, memo_records(all), 12, Bytes{0x1A}), 97 + 5 * 21, 'X');
    const std::string memo = std::string("T") + c.extension;
    const std::string new_memo = std::string("NEW") + c.extension;
    write("T.DBF", table);
    write(memo, c.memo);

    const RunResult salvage = run(tabrescue_path(), {"--salvage", "NEW", "T"});
    EXPECT_EQ(salvage.status, 0);
    EXPECT_EQ(salvage.err, RESCUE_BANNER + "WARNING - 1 record begins with neither a blank nor \"*\", the first is record 6\n");
    EXPECT_EQ(salvage.out,
              "\tReading table ....\n\n\t        verdict: not sound\n"
              "\n\tSalvage, at header size 97 and record size 21 ....\n"
              "\t  records 5 to 6, bytes 181 to 222: bytes that fit no record\n"
              "\t  10 records whole, 2 left out in 1 stretch\n" + WHOLE_NEXT_TO_DAMAGE +
                  "\tWriting NEW.DBF ....\n"
                  "\tWriting NEW.DBF.rejects ....\n"
                  "\tWriting " + new_memo + " ....\n"
                  "\tChecking NEW.DBF ....\n"
                  "\n"
                  "\t        verdict: sound\n"
                  "\t10 records kept, 2 left out in 1 stretch: NEW.DBF.rejects\n");
    // Record 5 reads whole, yet the damage to record 6 may have begun in its text.
    std::vector<int> kept = all;
    // Drops the entries at 4 and 5, records 5 and 6 as printed; the end of the range is not
    // included.
    kept.erase(kept.begin() + 4, kept.begin() + 6);
    EXPECT_BYTES_EQ(read("NEW.DBF"), table3_with(c.version, slots, {}, memo_records(kept), 10, Bytes{0x1A}));
    // The copy is byte for byte, with the memos of left-out records still in it; dropping them
    // would move the blocks that kept records point to.
    EXPECT_BYTES_EQ(read(new_memo), c.memo);
    EXPECT_BYTES_EQ(read(memo), c.memo);

    // Both files have to go, or the refusal would name one of them and the check for the memo file
    // would not be reached.
    std::filesystem::remove(path("NEW.DBF"));
    std::filesystem::remove(path("NEW.DBF.rejects"));
    const RunResult again = run(tabrescue_path(), {"--salvage", "NEW", "T"});
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, RESCUE_BANNER + "Unable to salvage into a file that is there -> " + new_memo + "\n");
    // The memo file is checked before anything is written, so a refusal leaves no half-made
    // salvage.
    EXPECT_FALSE(exists("NEW.DBF"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SalvageMemo,
                         ::testing::Values(MemoKind{"dbase_iii", 0x83, ".DBT", dbt_iii(), 1},
                                           MemoKind{"foxpro", 0xF5, ".FPT", fpt_64(), 8}),
                         LabelName{});

// Tables where a reading shifted by the inserted byte reads whole as well, or
// where one end's records show a rule the other end's break: the salvage
// comes back in step behind the byte, and the damaged record and those next
// to it go to the rejects, not into the new table.
struct Shifted {
    const char* label;
    std::vector<Bytes> slots;
    // Full records with their flag, all of one length: the test takes the record size from the
    // first.
    std::vector<std::string> records;
    std::size_t inserted_in;  // the record, from 0
    std::size_t inserted_at;  // its byte
    std::string stretch;      // the stretch's line
    // With left_out it describes one unbroken run, which must take in the damaged record. It may
    // begin before that one, as in numbers_that_grow.
    std::size_t first_left_out;
    std::size_t left_out;
    std::uint8_t version = 0x03;
    Bytes memo = {};  // T.DBT, where not empty
};

class SalvageShifted : public DamagedRecords, public ::testing::WithParamInterface<Shifted> {};

TEST_P(SalvageShifted, ComesBackInStepAndKeepsNoDamagedRecord)
{
    const Shifted& c = GetParam();
    // Joins the records except `skipped` of them from skip_from on; with 0 and 0 nothing is
    // skipped. The same lambda serves the sound table and the expected one.
    const auto records_of = [&c](std::size_t skip_from, std::size_t skipped) {
        Bytes records;
        for (std::size_t k = 0; k < c.records.size(); ++k) {
            if (k < skip_from || k >= skip_from + skipped) {
                records = records + bytes_of(c.records[k]);
            }
        }
        return records;
    };
    const auto table_of = [&c](const Bytes& records, std::size_t count) {
        return table3_with(c.version, c.slots, {}, records, static_cast<std::uint32_t>(count), Bytes{0x1A});
    };
    const Bytes sound = table_of(records_of(0, 0), c.records.size());
    // 32 bytes, 32 for each field and the terminator: 97 for two fields, 129 for three.
    const std::size_t header = 32 + 32 * c.slots.size() + 1;
    const std::size_t size = c.records.front().size();
    // Inserts rather than overwrites, so the file grows by one byte and the records behind shift
    // by one. In the first case that is at 97 + 20 * 29 + 12 = 689.
    const Bytes damaged = with_inserted(sound, header + c.inserted_in * size + c.inserted_at, bytes_of("x"));
    write("T.DBF", damaged);
    if (!c.memo.empty()) {
        write("T.DBT", c.memo);
    }

    const RunResult salvage = run(tabrescue_path(), {"--salvage", "NEW", "T"});

    EXPECT_EQ(salvage.status, 0);
    const std::string kept = std::to_string(c.records.size() - c.left_out);
    const std::string left_out = std::to_string(c.left_out);
    // Starts at the salvage heading: the verdict and any warning about the damaged table are not
    // what these cases test.
    EXPECT_EQ(salvage.out.substr(salvage.out.find("\n\tSalvage")),
              "\n\tSalvage, at header size " + std::to_string(header) + " and record size " + std::to_string(size) +
                  " ....\n" + c.stretch + "\t  " + kept + " records whole, " + left_out + " left out in 1 stretch\n" +
                  WHOLE_NEXT_TO_DAMAGE +
                  "\tWriting NEW.DBF ....\n\tWriting NEW.DBF.rejects ....\n" +
                  (c.memo.empty() ? "" : "\tWriting NEW.DBT ....\n") + "\tChecking NEW.DBF ....\n\n"
                  "\t        verdict: sound\n\t" + kept + " records kept, " + left_out +
                  " left out in 1 stretch: NEW.DBF.rejects\n");
    EXPECT_BYTES_EQ(read("NEW.DBF"), table_of(records_of(c.first_left_out, c.left_out), c.records.size() - c.left_out));
    const std::size_t from = header + c.first_left_out * size;
    // The stretch is one byte longer than its records because of the inserted one: in the first
    // case 2 * 29 + 1 = 59 bytes from 677, ending at 735. Its reason stands on one line here,
    // though the printed stretch wraps it.
    EXPECT_BYTES_EQ(read("NEW.DBF.rejects"),
                    rejected(damaged, from, c.left_out * size + 1, "bytes that fit no record: 1 byte inserted"));
}

// Records of 1 + 20 + 8 = 29 bytes. The four-letter names leave 16 blanks behind them, and byte
// 12, where the case inserts, lies among these.
std::vector<std::string> short_names()
{
    const char* const names[] = {"Oslo", "Rome", "Lima", "Kyiv", "Riga", "Baku", "Doha", "Bern"};
    std::vector<std::string> records;
    for (int k = 0; k < 40; ++k) {
        char text[64];
        std::snprintf(text, sizeof text, " %-20s%8d", names[k % 8], 1000 + k * 37);
        records.emplace_back(text);
    }
    return records;
}

// Names padded far, then a memo pointer, as python3-dbf writes them.
std::vector<std::string> memo_pointers()
{
    const char* const names[] = {"alder", "oak yew", "larch rowan", "cedar hazel pine", "rowan", "elm"};
    std::vector<std::string> records;
    for (int k = 0; k < 60; ++k) {
        char text[64];
        // 1 + 30 + 10 = 41 bytes. The longest name has 16 letters, so byte 25, where the case
        // inserts, is blank in every record.
        std::snprintf(text, sizeof text, " %-30s%10d", names[k % 6], k % 2 + 1);
        records.emplace_back(text);
    }
    return records;
}

// Numbers in every record, behind names left blank in a run of records.
std::vector<std::string> blank_names()
{
    std::vector<std::string> records;
    for (int k = 0; k < 60; ++k) {
        char text[128];
        // 1 + 12 + 60 + 12 = 85 bytes. The names are blank for k from 20 to 49, and the case
        // inserts into record 30 of these, with blank names well to both sides.
        std::snprintf(text, sizeof text, " %12.5f%-60s%12.5f", k * 1.25, k < 20 || k >= 50 ? "Lake" : "", k * 7.5);
        records.emplace_back(text);
    }
    return records;
}

// Makes 139 records of 20 bytes, k being one more than the record's place from 0. ID fills its
// three columns from k = 100 on, right where the damage lies, so the records at the front and at
// the end look different.
std::vector<std::string> growing_numbers()
{
    std::vector<std::string> records;
    for (int k = 1; k < 140; ++k) {
        char text[64];
        std::snprintf(text, sizeof text, " %3d%3d%13.6f", k, k * 3 % 97, 1.0);
        records.emplace_back(text);
    }
    return records;
}

// Here the damaged record and the one behind it are lost, except in numbers_that_grow: the byte
// goes into record 101, and record 100 is left out as well. Its stretch starts at 129 + 99 * 20 =
// 2109 and has 3 * 20 + 1 = 61 bytes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SalvageShifted,
    ::testing::Values(
        // Read 20 bytes on, a record's blank-padded name holds the flag and the number reads blank.
        Shifted{"reading_shifted_into_the_text", {slot3("NAME", 'C', 20), slot3("POP", 'N', 8)}, short_names(), 20,
                12, "\t  records 21 to 22, bytes 677 to 735: bytes that fit no record: 1 byte\n"
                    "\t    inserted\n", 20, 2},
        // The first numbers leave blanks at the left, the last fill their column.
        Shifted{"numbers_that_grow", {slot3("ID", 'N', 3), slot3("NID", 'N', 3), slot3("WEIGHT", 'N', 13, 6)},
                growing_numbers(), 100, 8,
                "\t  records 100 to 102, bytes 2,109 to 2,169: bytes that fit no record: 1\n"
                "\t    byte inserted\n", 99, 3},
        // Readings shifted into the blank names pass too, with the numbers blank.
        Shifted{"readings_shifted_into_blank_names",
                {slot3("AREA", 'N', 12, 5), slot3("NAME", 'C', 60), slot3("DEPTH", 'N', 12, 5)}, blank_names(), 30, 20,
                "\t  records 31 to 32, bytes 2,679 to 2,849: bytes that fit no record: 1\n"
                "\t    byte inserted\n", 30, 2},
        // A reading shifted into the names' blanks passes too, its memo pointer blank.
        Shifted{"reading_shifted_over_memo_pointers", {slot3("NAME", 'C', 30), slot3("NOTE", 'M', 10)},
                memo_pointers(), 40, 25,
                "\t  records 41 to 42, bytes 1,737 to 1,819: bytes that fit no record: 1\n"
                "\t    byte inserted\n", 40, 2,
                0x83, dbt_iii()}),
    LabelName{});

// With nothing to leave out, the salvage must give back the same bytes, make no rejects file and
// not name one in its last line.
TEST_F(DamagedRecords, SalvageOfASoundTableCopiesItWhole)
{
    write("T.DBF", shop_table());
    const RunResult salvage = run(tabrescue_path(), {"--salvage", "NEW", "T"});
    EXPECT_EQ(salvage.status, 0);
    EXPECT_EQ(salvage.err, RESCUE_BANNER);
    EXPECT_EQ(salvage.out,
              "\tReading table ....\n\n\t        verdict: sound\n"
              "\n\tSalvage, at header size 225 and record size 40 ....\n"
              "\t  12 records whole, 0 left out in 0 stretches\n"
              "\tWriting NEW.DBF ....\n"
              "\tChecking NEW.DBF ....\n"
              "\n"
              "\t        verdict: sound\n"
              "\t12 records kept, 0 left out in 0 stretches\n");
    EXPECT_BYTES_EQ(read("NEW.DBF"), shop_table());
    EXPECT_FALSE(exists("NEW.DBF.rejects"));
}

// Each refusal must come before any writing: status 2, nothing on standard output, and the files
// as they were.
TEST_F(DamagedRecords, SalvageRefusesWhatWouldOverwriteOrIsUnclear)
{
    struct Case {
        const char* label;
        std::vector<std::string> files;  // there before the run, each holding "x"
        std::vector<std::string> arguments;
        std::string err;  // behind the banner
    };
    // The names come with and without .DBF, and messages about files there give the full name
    // either way. Only wrong use of the options brings the usage text; a file in the way does not.
    const Case cases[] = {
        {"new_table_there", {"NEW.DBF"}, {"--salvage", "NEW", "T"},
         "Unable to salvage into a file that is there -> NEW.DBF\n"},
        {"rejects_there", {"NEW.DBF.rejects"}, {"--salvage", "NEW.DBF", "T"},
         "Unable to salvage into a file that is there -> NEW.DBF.rejects\n"},
        {"the_table_itself", {}, {"--salvage", "T", "T"}, "Unable to salvage into a file that is there -> T.DBF\n"},
        {"no_table_named", {}, {"--salvage", "NEW"},
         "--salvage takes a new table and the table -> NEW\n" + RESCUE_USAGE},
        {"with_undo", {}, {"--salvage", "NEW", "T", "--undo"}, "Options that exclude each other -> --salvage --undo\n" +
                                                                   RESCUE_USAGE},
    };
    const Bytes table = shop_with_bytes_inserted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Written anew for each case, so that a run that changed it could not upset the cases
        // behind it.
        write("T.DBF", table);
        for (const std::string& name : c.files) {
            write(name, bytes_of("x"));
        }
        const RunResult run_result = run(tabrescue_path(), c.arguments);
        EXPECT_EQ(run_result.status, 2);
        EXPECT_EQ(run_result.out, "");
        EXPECT_EQ(run_result.err, RESCUE_BANNER + c.err);
        EXPECT_BYTES_EQ(read("T.DBF"), table);
        // Checks that files there before still hold "x" and that no others have appeared.
        for (const std::string& name : {std::string("NEW.DBF"), std::string("NEW.DBF.rejects")}) {
            const bool there = std::find(c.files.begin(), c.files.end(), name) != c.files.end();
            EXPECT_EQ(exists(name), there) << name;
            if (there) {
                EXPECT_BYTES_EQ(read(name), bytes_of("x"));
                // Clears the way for the next case: a NEW.DBF left from the first would stand in
                // the way of the second, which is about the rejects file alone.
                std::filesystem::remove(path(name));
            }
        }
    }
}

}  // namespace
}  // namespace tabkit::test
