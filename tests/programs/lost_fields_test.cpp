// A table whose first bytes are lost with the first field descriptors:
// tabcheck names the lost span and the fields behind it, tabrescue --rebuild
// rebuilds the lost descriptors from the values, every record byte as it
// was, and --undo takes that back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"
#include "shop_fixture.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

// Runs tabcheck and tabrescue as separate processes on a table named T.DBF in the scratch folder,
// and compares exit status, both output streams and the bytes left on disk. The parameterised test
// takes a Lost entry through check, refusal, dry run, rebuild and undo in that order, reading the
// file back after each run because the next one starts from what it left. Free functions build the
// damaged tables, the expected pages and the expected rebuilt bytes, so the cases share whatever
// text does not depend on the damage. The remaining tests cover when a rebuild is refused and how
// a field type is settled in a table too long to be read whole.
class LostFields : public ScratchTest {
protected:
    // Runs the program with the scratch folder as its third argument, so that the bare name "T" in
    // the argument lists means the T.DBF that write() puts there.
    RunResult run(const std::string& program, const std::vector<std::string>& arguments)
    {
        return run_program(program, arguments, dir());
    }
};

// The first `bytes` bytes of the shop table overwritten with bytes that read as nothing.
Bytes shop_overwritten(std::size_t bytes)
{
    // Starts from the whole shop table, so everything from offset `bytes` on stays as a sound
    // table has it. `bytes` must not exceed the table's size, as the loop indexes without a check.
    Bytes table = shop_table();
    for (std::size_t i = 0; i < bytes; ++i) {
        // The cast keeps the low 8 bits of the product. Bytes 8 and 9 become 0xA5 ^ 0xE8 = 0x4D
        // and 0xA5 ^ 0x05 = 0xA0, which read as header size 0xA04D = 41037; bytes 1 to 3 become
        // 184, 159 and 242, the date 2084-159-242 on the expected page.
        table[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 29));
    }
    return table;
}

// One kind of damage with everything the two programs should say and write about it. The expected
// texts are whole outputs or long prefixes, so a change to a program's wording has to be made here
// as well.
struct Lost {
    const char* label;
    // Written as T.DBF at the start, and expected back byte for byte after each run that must not
    // write and after the undo.
    Bytes damaged;
    std::string warnings;  // behind the banner, from both programs
    std::string check;     // tabcheck's page
    std::string plan;      // tabrescue --rebuild, up to its first record
    // The table after --rebuild: it differs from the undamaged shop table in the names and
    // boundaries of the lost fields, and in the date.
    Bytes rebuilt;
};

// Joins the run() helper with gtest's parameter interface, so that the test body gets its Lost
// entry from GetParam().
class LostFieldsRebuilt : public LostFields, public ::testing::WithParamInterface<Lost> {};

TEST_P(LostFieldsRebuilt, CheckedRebuiltAndUndone)
{
    const Lost& c = GetParam();
    write("T.DBF", c.damaged);

    const RunResult check = run(tabcheck_path(), {"T"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, CHECK_BANNER + c.warnings);
    EXPECT_EQ(check.out, c.check);
    EXPECT_BYTES_EQ(read("T.DBF"), c.damaged);

    // Without --rebuild, tabrescue names it, as tabcheck does.
    const RunResult refused = run(tabrescue_path(), {"--yes", "T"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, RESCUE_BANNER + c.warnings);
    EXPECT_EQ(refused.out,
              "\tReading table ....\n"
              "\n"
              "\t        verdict: not sound\n"
              "\tNo rescue it is sure of: the first fields of the field list are lost;\n"
              "\tthe rest of it and the records survive.\n"
              "\ttabrescue can rebuild the lost ones from the records' values, as guesses\n"
              "\t(named LOST_1, LOST_2, ...), changing no record byte:\n"
              "\t\ttabrescue --rebuild T.DBF\n"
              "\tA sound table of the same structure (SOUND) can rescue it:\n"
              "\t\ttabrescue T.DBF SOUND\n"
              "\tSuch a table: this one from a backup, the same table in another copy of\n"
              "\tthe application's data, or the empty table the application creates.\n");
    EXPECT_BYTES_EQ(read("T.DBF"), c.damaged);
    EXPECT_FALSE(exists("T.DBF.undo"));

    const RunResult dry = run(tabrescue_path(), {"--dry-run", "--rebuild", "T"});
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(dry.err, RESCUE_BANNER + c.warnings);
    EXPECT_EQ(dry.out, c.plan + "\tDry run: nothing changed.\n");
    EXPECT_BYTES_EQ(read("T.DBF"), c.damaged);
    EXPECT_FALSE(exists("T.DBF.undo"));

    const RunResult yes = run(tabrescue_path(), {"--rebuild", "T", "--yes"});
    EXPECT_EQ(yes.status, 0);
    EXPECT_EQ(yes.err, RESCUE_BANNER + c.warnings);
    EXPECT_EQ(yes.out, c.plan +
                           "\tWriting undo file ....\n"
                           "\tWriting rescue ....\n"
                           "\tChecking again ....\n"
                           "\n"
                           "\t        verdict: sound\n"
                           "\tThe undo file T.DBF.undo keeps what was there: tabrescue --undo T.DBF\n");
    EXPECT_BYTES_EQ(read("T.DBF"), c.rebuilt);
    EXPECT_TRUE(exists("T.DBF.undo"));

    const RunResult undo = run(tabrescue_path(), {"--undo", "T"});
    EXPECT_EQ(undo.status, 0);
    EXPECT_EQ(undo.err, RESCUE_BANNER);
    EXPECT_EQ(undo.out, "\tRestoring table ....\n\tRestored T.DBF as it was before the rescue\n");
    EXPECT_BYTES_EQ(read("T.DBF"), c.damaged);
    EXPECT_FALSE(exists("T.DBF.undo"));
}

const std::string LOST_THREE =
    "WARNING - Fields 1 to 3 are lost from the field list: they covered bytes 1 to 28\n"
    "          of each record of 40 bytes; the 3 fields behind them survive\n";

// tabcheck's page from the intro on, for an intro of these lines; the records
// lie at header size 225, record size 40 in every case.
std::string check_page(const std::string& intro, const std::string& survivors)
{
    return "\tReading header ....\n"
           "\n"
           "\t     Table name: T.DBF\n"
           "\t         layout: dBASE III/IV\n" +
           intro +
           "\t      file size: 706\n"
           "\n"
           "\tFields ....\n"
           "\t     field list: none from the start: its first entries are lost\n"
           "\n"
           "\tFields behind a lost start ....\n" +
           survivors +
           "\n"
           "\tWalking records ....\n"
           "\t     records at: header size 225, record size 40, by the fields above\n"
           "\n"
           "\t        verdict: not sound\n"
           "\tThe first fields of the field list are lost; the rest of it and the\n"
           "\trecords survive.\n"
           "\ttabrescue can rebuild the lost ones from the records' values, as guesses\n"
           "\t(named LOST_1, LOST_2, ...), changing no record byte:\n"
           "\t\ttabrescue --rebuild T.DBF\n"
           "\tor, with a sound table of the same structure (SOUND) at hand:\n"
           "\t\ttabrescue T.DBF SOUND\n"
           "\tor by hand:\n"
           "\t\ttabmend T.DBF SOUND '?'\n"
           "\tSuch a table: this one from a backup, the same table in another copy of\n"
           "\tthe application's data, or the empty table the application creates.\n"
           "\tThen check again: tabcheck T.DBF\n";
}

const std::string ZEROED_INTRO =
    "\t   version byte: 0x00\n"
    "\t      code page: 0x00: none, readers guess\n"
    "\t   last updated: not a date (0 0 0)\n"
    "\t   record count: 0\n"
    "\t    header size: 0\n"
    "\t    record size: 0\n";

const std::string THREE_SURVIVE =
    "\t       4  PAID       L   1  0\n"
    "\t       5  QTY        N   4  0\n"
    "\t       6  CODE       C   6  0\n"
    "\t     field list: 3 fields behind 3 lost ones, ending at the header\n"
    "\t                 terminator at 224\n"
    "\t     by records: header size 225, record size 40, 12 records\n"
    "\t    lost fields: 3, over bytes 1 to 28 of each record\n";

// The plan up to the first record: `was` the first bytes of the four slots,
// the intro's first; `lost` the fields rebuilt, 2 or 3.
std::string rebuild_plan(const std::vector<std::string>& was, int lost)
{
    std::string plan = "\tReading table ....\n"
                       "\n"
                       "\t        verdict: not sound\n"
                       "\n"
                       "\tRescue plan ....\n"
                       "\t  at 0: " +
                       was[0] +
                       " ... (32 bytes) -> 03 59 0C 19 ... (32 bytes)\n"
                       "\t\tthe first 32 bytes anew: version 0x03, 12 records, header size\n"
                       "\t\t225, record size 40\n"
                       "\t  at 32: " +
                       was[1] +
                       " ... (32 bytes) -> 4C 4F 53 54 ... (32 bytes)\n"
                       "\t\tfield 1 LOST_1, C 8 at byte 1: a guess from the values\n"
                       "\t  at 64: " +
                       was[2] +
                       " ... (32 bytes) -> 4C 4F 53 54 ... (32 bytes)\n"
                       "\t\tfield 2 LOST_2, N 12.2 at byte 9: a guess from the values\n";
    if (lost == 3) {
        plan += "\t  at 96: " + was[3] +
                " ... (32 bytes) -> 4C 4F 53 54 ... (32 bytes)\n"
                "\t\tfield 3 LOST_3, D 8 at byte 21: a guess from the values\n";
    }
    plan += "\n"
            "\tRebuilt fields, from the values of 12 records ....\n"
            "\t  field        at  len  type   told by  a value\n"
            "\t  LOST_1        1    8  C  0  text     Apples\n"
            "\t  LOST_2        9   12  N  2  values   1.25\n";
    if (lost == 3) {
        plan += "\t  LOST_3       21    8  D  0  values   2024-01-01\n";
    }
    plan += "\tNames, types and boundaries are guesses: \"values\" where every record's\n"
            "\tvalue reads as the type, \"text\" where blank-padded text begins there,\n"
            "\t\"nothing\" where nothing tells. No record byte changes; rename or retype\n"
            "\tthe fields in any DBF tool, or take the rebuild back with tabrescue\n"
            "\t--undo.\n"
            "\n"
            "\tThe first record, read at the new layout ....\n"
            "\t    LOST_1     : Apples\n"
            "\t    LOST_2     : 1.25\n";
    plan += lost == 3 ? "\t    LOST_3     : 2024-01-01\n" : "\t    BOUGHT     : 2024-01-01\n";
    plan += "\t    PAID       : T\n"
            "\t    QTY        : 0\n"
            "\t    CODE       : K100\n";
    return plan;
}

// A plan line shows the first four bytes of the old slot, which are zeros wherever the damage
// zeroed the slot.
const std::string ZEROS = "00 00 00 00";

// The shop table as the rebuild leaves it: the intro anew (the date is
// gone), the lost descriptors as guessed, the rest as it was.
Bytes shop_rebuilt(int lost)
{
    // The guessed boundary differs from the true one: 8 + 12 replaces ITEM's 12 + PRICE's 8. Both
    // make 20, so the fields behind them keep their offsets and the record size stays 40.
    std::vector<Bytes> slots{slot3("LOST_1", 'C', 8), slot3("LOST_2", 'N', 12, 2)};
    if (lost == 3) {
        slots.push_back(slot3("LOST_3", 'D', 8));
    } else {
        slots.push_back(slot3("BOUGHT", 'D', 8));
    }
    for (const Bytes& slot : {slot3("PAID", 'L', 1), slot3("QTY", 'N', 4), slot3("CODE", 'C', 6)}) {
        slots.push_back(slot);
    }
    // The three bytes at offset 1 are year 89, month 12 and day 25, the 59 0C 19 shown in the
    // plan's new intro.
    return with_bytes(table3(slots, shop_records(), SHOP_RECORDS), 1, Bytes{89, 12, 25});
}

INSTANTIATE_TEST_SUITE_P(
    Starts, LostFieldsRebuilt,
    ::testing::Values(
        Lost{"three_descriptors_zeroed", shop_with_lost_start(128),
             "WARNING - Version byte 0x00 is none that a dBASE table carries\n" + LOST_THREE,
             check_page(ZEROED_INTRO, THREE_SURVIVE), rebuild_plan({ZEROS, ZEROS, ZEROS, ZEROS}, 3), shop_rebuilt(3)},
        Lost{"three_descriptors_overwritten", shop_overwritten(128),
             "WARNING - Version byte 0xA5 is none that a dBASE table carries\n" + LOST_THREE +
                 "WARNING - The file ends inside its header of 41037 bytes\n",
             check_page("\t   version byte: 0xA5\n"
                        "\t      code page: 0xEC: no code page mark\n"
                        "\t   last updated: not a date (184 159 242)\n"
                        "\t   record count: 1846228177\n"
                        "\t    header size: 41037\n"
                        "\t    record size: 39559\n",
                        THREE_SURVIVE),
             rebuild_plan({"A5 B8 9F F2", "05 18 7F 52", "E5 F8 DF 32", "45 58 BF 92"}, 3),
             shop_rebuilt(3)},
        Lost{"two_descriptors_zeroed", shop_with_lost_start(96),
             "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
             "WARNING - Fields 1 to 2 are lost from the field list: they covered bytes 1 to 20\n"
             "          of each record of 40 bytes; the 4 fields behind them survive\n",
             check_page(ZEROED_INTRO,
                        "\t       3  BOUGHT     D   8  0\n"
                        "\t       4  PAID       L   1  0\n"
                        "\t       5  QTY        N   4  0\n"
                        "\t       6  CODE       C   6  0\n"
                        "\t     field list: 4 fields behind 2 lost ones, ending at the header\n"
                        "\t                 terminator at 224\n"
                        "\t     by records: header size 225, record size 40, 12 records\n"
                        "\t    lost fields: 2, over bytes 1 to 20 of each record\n"),
             rebuild_plan({ZEROS, ZEROS, ZEROS}, 2), shop_rebuilt(2)}),
    LabelName{});

// Records of 80 bytes whose bytes 20, 40 and 60 are blanks in every one, as
// record starts would be: at 20 bytes they line up as well, the surviving C
// field's values read alike, and only their four parts, which do not look
// alike, tell that 20 is no record size. Its first 128 bytes are lost.
Bytes quarters_with_lost_start()
{
    // The format gives exactly 80 characters: 2 + 8, 6 + 24, 30, then 1 + 9. The fields add up to
    // the same, 1 + 9 + 30 + 30 + 10, and k stays at two digits, so bytes 20, 40 and 60 fall into
    // padding. The copy stops at 80 and drops the terminating null.
    Bytes records;
    for (int k = 0; k < 66; ++k) {
        char text[256];
        std::snprintf(text, sizeof text, " N%-8dalpha %-24d%30sc%-9d", k, k, "", k);
        records = records + Bytes(text, text + 80);
    }
    Bytes table = table3({slot3("NAME", 'C', 9), slot3("A", 'C', 30), slot3("B", 'C', 30), slot3("C", 'C', 10)},
                         records, 66);
    // 128 bytes cover the intro and the slots of NAME, A and B. C's slot at 128 is the single
    // survivor, before the terminator at 32 + 4 * 32 = 160.
    std::fill_n(table.begin(), 128, std::uint8_t{0});
    return table;
}

TEST_F(LostFields, NoRebuildWhereRecordsOfAFractionOfTheSizeLineUpToo)
{
    const Bytes table = quarters_with_lost_start();
    write("T.DBF", table);

    const RunResult check = run(tabcheck_path(), {"T"});
    EXPECT_EQ(check.status, 1);
    const auto part = check.out.find("\tFields behind a lost start ....\n");
    ASSERT_NE(part, std::string::npos) << check.out;
    EXPECT_EQ(check.out.substr(part, check.out.find("\n\n", part) - part),
              "\tFields behind a lost start ....\n"
              "\t       4  C          C  10  0\n"
              "\t     field list: 1 field behind 3 lost ones, ending at the header\n"
              "\t                 terminator at 160\n"
              "\t     by records: no record size for certain: the records line up at\n"
              "\t                 record sizes 20 and 80 alike");

    const RunResult rebuild = run(tabrescue_path(), {"--yes", "--rebuild", "T"});
    EXPECT_EQ(rebuild.status, 1);
    EXPECT_EQ(rebuild.out,
              "\tReading table ....\n"
              "\n"
              "\t        verdict: not sound\n"
              "\tNo rebuild it is sure of: the records' size cannot be told for certain:\n"
              "\tthe records line up at record sizes 20 and 80 alike.\n"
              "\tWhat else could help: tabcheck T.DBF\n");
    EXPECT_BYTES_EQ(read("T.DBF"), table);
    EXPECT_FALSE(exists("T.DBF.undo"));
}

// The whole header zeroed: the records alone tell their size (the period of
// their flags), where they start (the file's end less 12 records and the
// marker) and so the six fields a header of 225 bytes holds.
TEST_F(LostFields, TheListFromTheRecordsAloneWhereTheWholeHeaderIsZeroed)
{
    const Bytes damaged = shop_with_lost_start(SHOP_HEADER);
    write("T.DBF", damaged);
    const std::string warnings = "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
                                 "WARNING - Fields 1 to 6 are lost from the field list, all of them: the records\n"
                                 "          of 40 bytes tell the header that held them\n";

    const RunResult check = run(tabcheck_path(), {"T"});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, CHECK_BANNER + warnings);
    const auto part = check.out.find("\tFields by the records alone ....\n");
    ASSERT_NE(part, std::string::npos) << check.out;
    EXPECT_EQ(check.out.substr(part),
              "\tFields by the records alone ....\n"
              "\t     by records: header size 225, record size 40, 12 records\n"
              "\t    lost fields: 6, the header's size tells, over bytes 1 to 39 of each\n"
              "\t                 record\n"
              "\n"
              "\tWalking records ....\n"
              "\t     records at: header size 225, record size 40, by the fields above\n"
              "\n"
              "\t        verdict: not sound\n"
              "\tThe field list is lost, all of it; the records survive and tell how many\n"
              "\tthere were.\n"
              "\ttabrescue can rebuild the lost ones from the records' values, as guesses\n"
              "\t(named LOST_1, LOST_2, ...), changing no record byte:\n"
              "\t\ttabrescue --rebuild T.DBF\n"
              "\tor, with a sound table of the same structure (SOUND) at hand:\n"
              "\t\ttabrescue T.DBF SOUND\n"
              "\tor by hand:\n"
              "\t\ttabmend T.DBF SOUND '?'\n"
              "\tSuch a table: this one from a backup, the same table in another copy of\n"
              "\tthe application's data, or the empty table the application creates.\n"
              "\tThen check again: tabcheck T.DBF\n");

    const RunResult yes = run(tabrescue_path(), {"--rebuild", "--yes", "T"});
    EXPECT_EQ(yes.status, 0);
    EXPECT_EQ(yes.err, RESCUE_BANNER + warnings);
    std::string plan = "\tReading table ....\n\n\t        verdict: not sound\n\n\tRescue plan ....\n"
                       "\t  at 0: 00 00 00 00 ... (32 bytes) -> 03 59 0C 19 ... (32 bytes)\n"
                       "\t\tthe first 32 bytes anew: version 0x03, 12 records, header size\n"
                       "\t\t225, record size 40\n";
    const char* guesses[] = {"C 8 at byte 1", "N 12.2 at byte 9", "D 8 at byte 21",
                             "L 1 at byte 29", "N 4 at byte 30", "C 6 at byte 34"};
    for (int k = 0; k < 6; ++k) {
        plan += "\t  at " + std::to_string(32 + 32 * k) + ": 00 00 00 00 ... (32 bytes) -> 4C 4F 53 54 ... (32 bytes)\n" +
                "\t\tfield " + std::to_string(k + 1) + " LOST_" + std::to_string(k + 1) + ", " + guesses[k] +
                ": a guess from the values\n";
    }
    plan += "\t  at 224: 00 -> 0D\n"
            "\t\tthe header terminator, behind the 6 fields the header's size of\n"
            "\t\t225 holds\n"
            "\n"
            "\tRebuilt fields, from the values of 12 records ....\n"
            "\t  field        at  len  type   told by  a value\n"
            "\t  LOST_1        1    8  C  0  text     Apples\n"
            "\t  LOST_2        9   12  N  2  values   1.25\n"
            "\t  LOST_3       21    8  D  0  values   2024-01-01\n"
            "\t  LOST_4       29    1  L  0  values   T\n"
            "\t  LOST_5       30    4  N  0  values   0\n"
            "\t  LOST_6       34    6  C  0  text     K100\n"
            "\tNames, types and boundaries are guesses: \"values\" where every record's\n"
            "\tvalue reads as the type, \"text\" where blank-padded text begins there,\n"
            "\t\"nothing\" where nothing tells. No record byte changes; rename or retype\n"
            "\tthe fields in any DBF tool, or take the rebuild back with tabrescue\n"
            "\t--undo.\n"
            "\n"
            "\tThe first record, read at the new layout ....\n"
            "\t    LOST_1     : Apples\n"
            "\t    LOST_2     : 1.25\n"
            "\t    LOST_3     : 2024-01-01\n"
            "\t    LOST_4     : T\n"
            "\t    LOST_5     : 0\n"
            "\t    LOST_6     : K100\n"
            "\tWriting undo file ....\n"
            "\tWriting rescue ....\n"
            "\tChecking again ....\n"
            "\n"
            "\t        verdict: sound\n"
            "\tThe undo file T.DBF.undo keeps what was there: tabrescue --undo T.DBF\n";
    EXPECT_EQ(yes.out, plan);
    const Bytes rebuilt = with_bytes(table3({slot3("LOST_1", 'C', 8), slot3("LOST_2", 'N', 12, 2), slot3("LOST_3", 'D', 8),
                                             slot3("LOST_4", 'L', 1), slot3("LOST_5", 'N', 4), slot3("LOST_6", 'C', 6)},
                                            shop_records(), SHOP_RECORDS),
                                     1, Bytes{89, 12, 25});
    EXPECT_BYTES_EQ(read("T.DBF"), rebuilt);

    const RunResult undo = run(tabrescue_path(), {"--undo", "T"});
    EXPECT_EQ(undo.status, 0);
    EXPECT_BYTES_EQ(read("T.DBF"), damaged);
    EXPECT_FALSE(exists("T.DBF.undo"));
}

// A first sector zeroed over the header and the first records: the records
// behind it tell the layout, the header of 225 bytes (6 fields) rather than
// that of 385 (11), since their values part into six columns; the records in
// the zeroed bytes stay as they are, and the run says a salvage leaves them out.
TEST_F(LostFields, AZeroedFirstSectorLeavesTheRecordsInItToASalvage)
{
    Bytes damaged = shop_table();
    std::fill_n(damaged.begin(), 512, std::uint8_t{0});
    write("T.DBF", damaged);

    const RunResult check = run(tabcheck_path(), {"T"});
    EXPECT_EQ(check.status, 1);
    const auto part = check.out.find("\tFields by the records alone ....\n");
    ASSERT_NE(part, std::string::npos) << check.out;
    EXPECT_EQ(check.out.substr(part, check.out.find("\n\n", part) - part),
              "\tFields by the records alone ....\n"
              "\t     by records: header size 225, record size 40, 12 records\n"
              "\t   lost records: 8 records, in the lost bytes\n"
              "\t    lost fields: 6, the header's size tells, over bytes 1 to 39 of each\n"
              "\t                 record");

    const RunResult yes = run(tabrescue_path(), {"--rebuild", "--yes", "T"});
    EXPECT_EQ(yes.status, 1);
    const auto told = yes.out.find("\tThe first 8 records lay in the lost bytes and stay as they are; a\n"
                                   "\tsalvage leaves them out:\n"
                                   "\t\ttabrescue --salvage NEW T.DBF\n"
                                   "\tWriting undo file ....\n");
    EXPECT_NE(told, std::string::npos) << yes.out;
    // From the four whole records' values: the names are of seven letters at most.
    Bytes rebuilt = with_bytes(table3({slot3("LOST_1", 'C', 7), slot3("LOST_2", 'N', 13, 2), slot3("LOST_3", 'D', 8),
                                       slot3("LOST_4", 'L', 1), slot3("LOST_5", 'N', 4), slot3("LOST_6", 'C', 6)},
                                      shop_records(), SHOP_RECORDS),
                               1, Bytes{89, 12, 25});
    std::fill_n(rebuilt.begin() + SHOP_HEADER, 512 - SHOP_HEADER, std::uint8_t{0});
    EXPECT_BYTES_EQ(read("T.DBF"), rebuilt);

    const RunResult undo = run(tabrescue_path(), {"--undo", "T"});
    EXPECT_EQ(undo.status, 0);
    EXPECT_BYTES_EQ(read("T.DBF"), damaged);
}

TEST_F(LostFields, RebuildRefusesWhatIsNoLostStart)
{
    struct Case {
        const char* label;
        Bytes table;
        int status;
        std::string out;  // behind "Reading table ...."
    };
    const Case cases[] = {
        {"sound", shop_table(), 0, "\t        verdict: sound\n\tNothing to rescue.\n"},
        {"count_zero", with_byte(shop_table(), 4, 0), 1,
         "\t        verdict: not sound\n\tNo rebuild it is sure of: no field is lost from the field list.\n"
         "\tWhat else could help: tabcheck T.DBF\n"},
        {"header_overwritten", shop_with_header_overwritten(), 1,
         "\t        verdict: not sound\n"
         "\tNo rebuild it is sure of: no field of the field list survives behind a\n"
         "\tlost start.\n"
         "\tWhat else could help: tabcheck T.DBF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write("T.DBF", c.table);
        const RunResult rebuild = run(tabrescue_path(), {"--rebuild", "--yes", "T"});
        EXPECT_EQ(rebuild.status, c.status);
        EXPECT_EQ(rebuild.out, "\tReading table ....\n\n" + c.out);
        EXPECT_BYTES_EQ(read("T.DBF"), c.table);
        EXPECT_FALSE(exists("T.DBF.undo"));
    }
}

// A Visual FoxPro slot: its offset in the record in bytes 12 to 15, its flags in byte 18.
Bytes foxpro_slot(std::string_view name, char type, std::uint8_t length, std::uint8_t decimals, std::uint32_t offset,
                  std::uint8_t flags)
{
    Bytes slot = with_bytes(slot3(name, type, length, decimals), 12, Bytes{static_cast<std::uint8_t>(offset), 0, 0, 0});
    slot[18] = flags;
    return slot;
}

// ITEM C 10 and PRICE N 8.2 lost with the intro; QTY I 4, NOTE C 6 (nullable)
// and the null flags behind them survive, with the 263-byte backlink.
Bytes foxpro_records()
{
    Bytes records;
    for (std::uint8_t k = 0; k < 16; ++k) {
        char text[40];
        std::snprintf(text, sizeof text, " %-10s%8.2f", k % 2 == 0 ? "Apples" : "Watermelon", k * 1.25);
        records = records + Bytes(text, text + 19) + Bytes{static_cast<std::uint8_t>(k * 3), 0, 0, 0};
        std::snprintf(text, sizeof text, "K%-5d", k);
        records = records + (k == 5 ? Bytes(6, ' ') + Bytes{0x01} : Bytes(text, text + 6) + Bytes{0x00});
    }
    return records;
}

std::vector<Bytes> foxpro_survivors()
{
    return {foxpro_slot("QTY-1", 'I', 4, 0, 19, 0), foxpro_slot("NOTE", 'C', 6, 0, 23, 0x02),
            foxpro_slot("_NullFlags", '0', 1, 0, 29, 0x05)};
}

// A Visual FoxPro table's lost start: the descriptors behind it end in the
// null flags, whose name no writer gives a field; one has a name only their
// offsets vouch for, and the offsets add up to the record's size; the
// backlink is kept, empty as it was.
TEST_F(LostFields, AVisualFoxProListEndsInItsNullFlags)
{
    std::vector<Bytes> slots{foxpro_slot("ITEM", 'C', 10, 0, 1, 0), foxpro_slot("PRICE", 'N', 8, 2, 11, 0)};
    const std::vector<Bytes> survivors = foxpro_survivors();
    slots.insert(slots.end(), survivors.begin(), survivors.end());
    Bytes table = table3_with(0x30, slots, Bytes(263, 0), foxpro_records(), 16, {});
    std::fill_n(table.begin(), 96, std::uint8_t{0});
    write("T.DBF", table);

    const RunResult rebuild = run(tabrescue_path(), {"--yes", "--rebuild", "T"});
    EXPECT_EQ(rebuild.status, 0) << rebuild.out;
    EXPECT_EQ(rebuild.err, RESCUE_BANNER +
                               "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
                               "WARNING - Fields 1 to 2 are lost from the field list: they covered bytes 1 to 18\n"
                               "          of each record of 30 bytes; the 3 fields behind them survive\n");
    const auto from = rebuild.out.find("\n\tRebuilt fields");
    const auto to = rebuild.out.find("\tNames, types");
    ASSERT_NE(from, std::string::npos) << rebuild.out;
    ASSERT_NE(to, std::string::npos) << rebuild.out;
    EXPECT_EQ(rebuild.out.substr(from, to - from),
              "\n\tRebuilt fields, from the values of 16 records ....\n"
              "\t  field        at  len  type   told by  a value\n"
              "\t  LOST_1        1   10  C  0  text     Apples\n"
              "\t  LOST_2       11    8  N  2  values   0.00\n");
    std::vector<Bytes> rebuilt{foxpro_slot("LOST_1", 'C', 10, 0, 1, 0), foxpro_slot("LOST_2", 'N', 8, 2, 11, 0)};
    rebuilt.insert(rebuilt.end(), survivors.begin(), survivors.end());
    EXPECT_BYTES_EQ(read("T.DBF"),
                    with_bytes(table3_with(0x30, rebuilt, Bytes(263, 0), foxpro_records(), 16, {}), 1, Bytes{89, 12, 25}));
}

// The whole header of a Visual FoxPro table zeroed, with the first records:
// the records' binary values and the 263 bytes between the list's end and
// them tell the kind. The four bytes holding control bytes are an integer,
// and each rebuilt descriptor holds its offset, as its readers find fields by.
TEST_F(LostFields, AVisualFoxProTableFromItsRecordsAlone)
{
    Bytes records;
    for (std::uint8_t k = 0; k < 48; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, " %-10s", k % 3 == 0 ? "Pears" : k % 3 == 1 ? "Fig" : "Apples");
        const auto count = static_cast<std::uint32_t>(k * 11 - 500);  // -500 to 17
        records = records + Bytes(text, text + 11) +
                  Bytes{static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                        static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    }
    const Bytes table = table3_with(0x30, {foxpro_slot("ITEM", 'C', 10, 0, 1, 0), foxpro_slot("QTY", 'I', 4, 0, 11, 0)},
                                    Bytes(263, 0), records, 48, {});
    Bytes damaged = table;
    std::fill_n(damaged.begin(), 512, std::uint8_t{0});
    write("T.DBF", damaged);

    const RunResult rebuild = run(tabrescue_path(), {"--yes", "--rebuild", "T"});
    EXPECT_EQ(rebuild.status, 1) << rebuild.out;  // the records in the lost bytes stay until a salvage
    const Bytes rebuilt = read("T.DBF");
    const Bytes expected = with_bytes(
        table3_with(0x30, {foxpro_slot("LOST_1", 'C', 10, 0, 1, 0), foxpro_slot("LOST_2", 'I', 4, 0, 11, 0)},
                    Bytes(263, 0), records, 48, {}),
        1, Bytes{89, 12, 25});
    ASSERT_EQ(rebuilt.size(), expected.size());
    EXPECT_BYTES_EQ(Bytes(rebuilt.begin(), rebuilt.begin() + 360), Bytes(expected.begin(), expected.begin() + 360));
    EXPECT_BYTES_EQ(Bytes(rebuilt.begin() + 512, rebuilt.end()), Bytes(expected.begin() + 512, expected.end()));
}

// A surviving slot of a type that no reader of such a table opens is lost
// with the slots before it: its field is rebuilt from the values, as theirs.
TEST_F(LostFields, ASurvivorOfATypeNoReaderOpensIsRebuiltFromTheValues)
{
    std::vector<Bytes> slots{slot3("ITEM", 'C', 8), slot3("PRICE", 'N', 12, 2), slot3("BOUGHT", '+', 8)};
    for (const Bytes& slot : {slot3("PAID", 'L', 1), slot3("QTY", 'N', 4), slot3("CODE", 'C', 6)}) {
        slots.push_back(slot);
    }
    Bytes table = table3(slots, shop_records(), SHOP_RECORDS);
    std::fill_n(table.begin(), 96, std::uint8_t{0});
    write("T.DBF", table);

    const RunResult rebuild = run(tabrescue_path(), {"--yes", "--rebuild", "T"});
    EXPECT_EQ(rebuild.status, 0) << rebuild.out;
    EXPECT_BYTES_EQ(read("T.DBF"), shop_rebuilt(3));
}

// NAME C 10, NOTE M 10 and SIZE N 10 lost with the intro, QTY N 4 behind
// them; 12 records, the memos of all but the fourth in blocks 1 to 11 of the
// .DBT beside, SIZE's values past its end.
struct MemoLost {
    Bytes records;
    Bytes memo;
};

MemoLost memo_lost()
{
    MemoLost made;
    made.memo = Bytes{12} + Bytes(511, 0);
    std::uint32_t block = 0;
    for (int k = 0; k < 12; ++k) {
        char text[64];
        const std::string pointer = k == 3 ? std::string(10, ' ') : std::to_string(++block);
        std::snprintf(text, sizeof text, " %-10s%10s%10d%4d", k % 2 == 0 ? "Ada" : "Bartholome", pointer.c_str(), 4000 + k * 7,
                      k * 3);
        made.records = made.records + Bytes(text, text + 35);
        if (k != 3) {
            std::snprintf(text, sizeof text, "memo %d\x1A\x1A", k);
            made.memo = made.memo + Bytes(text, text + std::strlen(text)) + Bytes(512 - std::strlen(text), 0);
        }
    }
    return made;
}

// A memo field lost with the start: of the whole numbers of ten digits
// rebuilt, the one whose values the .DBT beside bears out as its blocks is
// the memo field (and the version byte says so); the other stays a number.
TEST_F(LostFields, AMemoFieldLostIsToldByTheMemoFileBeside)
{
    const MemoLost made = memo_lost();
    const std::vector<Bytes> lost{slot3("NAME", 'C', 10), slot3("NOTE", 'M', 10), slot3("SIZE", 'N', 10)};
    std::vector<Bytes> slots = lost;
    slots.push_back(slot3("QTY", 'N', 4));
    Bytes table = table3_with(0x83, slots, {}, made.records, 12, {0x1A});
    std::fill_n(table.begin(), 128, std::uint8_t{0});
    write("T.DBF", table);
    write("T.DBT", made.memo);

    const RunResult rebuild = run(tabrescue_path(), {"--yes", "--rebuild", "T"});
    EXPECT_EQ(rebuild.status, 0) << rebuild.out;
    const auto from = rebuild.out.find("\n\tRebuilt fields");
    const auto to = rebuild.out.find("\tNames, types");
    ASSERT_NE(from, std::string::npos) << rebuild.out;
    ASSERT_NE(to, std::string::npos) << rebuild.out;
    EXPECT_EQ(rebuild.out.substr(from, to - from),
              "\n\tRebuilt fields, from the values of 12 records ....\n"
              "\t  field        at  len  type   told by  a value\n"
              "\t  LOST_1        1   10  C  0  text     Ada\n"
              "\t  LOST_2       11   10  M  0  values   1\n"
              "\t  LOST_3       21   10  N  0  values   4000\n");
    const std::vector<Bytes> rebuilt{slot3("LOST_1", 'C', 10), slot3("LOST_2", 'M', 10), slot3("LOST_3", 'N', 10),
                                     slot3("QTY", 'N', 4)};
    EXPECT_BYTES_EQ(read("T.DBF"),
                    with_bytes(table3_with(0x83, rebuilt, {}, made.records, 12, {0x1A}), 1, Bytes{89, 12, 25}));
    EXPECT_BYTES_EQ(read("T.DBT"), made.memo);
}

// More records than the rebuild reads its guesses from: a value in a record
// it did not read that is no number makes that field C, not N.
TEST_F(LostFields, ATypeHoldsForEveryRecordNotOnlyThoseRead)
{
    // The output reports 4,000 records read, so 100 of the 4,100 are passed over, one in 41.
    // Stepping by 4100 / 4000 and rounding down gives 39 for the step 39 and 41 for the step 40,
    // which skips record 40. Changing either constant can bring the damaged record among those
    // read, and the test would then prove nothing.
    constexpr std::uint32_t COUNT = 4100;
    constexpr std::size_t UNREAD = 40;  // between two of the records read, evenly spread
    Bytes records;
    for (std::size_t k = 0; k < COUNT; ++k) {
        Bytes record = shop_record(k % SHOP_RECORDS);
        if (k == UNREAD) {
            // PRICE begins at byte 1 + 12 = 13, so this is byte 16, inside the rebuilt LOST_2 that
            // spans bytes 9 to 20. One letter there means the field cannot be N for the whole
            // table.
            record[13 + 3] = 'x';
        }
        records = records + record;
    }
    const std::vector<Bytes> surviving{slot3("PAID", 'L', 1), slot3("QTY", 'N', 4), slot3("CODE", 'C', 6)};
    std::vector<Bytes> slots{slot3("ITEM", 'C', 12), slot3("PRICE", 'N', 8, 2), slot3("BOUGHT", 'D', 8)};
    slots.insert(slots.end(), surviving.begin(), surviving.end());
    Bytes table = table3(slots, records, COUNT);
    std::fill_n(table.begin(), 128, std::uint8_t{0});
    write("T.DBF", table);

    const RunResult rebuild = run(tabrescue_path(), {"--yes", "--rebuild", "T"});
    EXPECT_EQ(rebuild.status, 0) << rebuild.out;
    const auto from = rebuild.out.find("\n\tRebuilt fields");
    const auto to = rebuild.out.find("\tNames, types");
    ASSERT_NE(from, std::string::npos) << rebuild.out;
    ASSERT_NE(to, std::string::npos) << rebuild.out;
    // LOST_2 is now C with 0 decimals, and its sample value keeps its eight leading blanks, which
    // the N reading left out.
    EXPECT_EQ(rebuild.out.substr(from, to - from),
              "\n\tRebuilt fields, from the values of 4,000 records ....\n"
              "\t  field        at  len  type   told by  a value\n"
              "\t  LOST_1        1    8  C  0  text     Apples\n"
              "\t  LOST_2        9   12  C  0  text             1.25\n"
              "\t  LOST_3       21    8  D  0  values   2024-01-01\n");
    std::vector<Bytes> rebuilt{slot3("LOST_1", 'C', 8), slot3("LOST_2", 'C', 12), slot3("LOST_3", 'D', 8)};
    rebuilt.insert(rebuilt.end(), surviving.begin(), surviving.end());
    // The expected table uses the same `records`, including the one with the letter in it: the
    // field's type gives way, not the record.
    EXPECT_BYTES_EQ(read("T.DBF"), with_bytes(table3(rebuilt, records, COUNT), 1, Bytes{89, 12, 25}));
}

}  // namespace
}  // namespace tabkit::test
