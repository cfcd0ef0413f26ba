// tabcheck end to end: its findings, its verdict with the rescue commands, its
// exit status, and the table it reads left byte for byte as it was.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check_report.h"
#include "glean_fixture.h"
#include "run_program.h"
#include "table_fixture.h"

namespace tabkit::test {
namespace {


// Hides the function of the same name that table_fixture.h declares in the enclosing namespace:
// unqualified calls in this unnamed namespace find this one first. Both return TABCHECK_PATH.
std::string tabcheck_path()
{
    return TABCHECK_PATH;
}

// The people table: three fields, header 129, record size 22, two records.
Bytes people_table()
{
    // On disk this is 129 + 2 * 22 + 1 = 174 bytes, with the terminator at 128, the records at 129
    // and 151 and the end-of-file marker at 173. The damaged tables below are cut and patched at
    // these offsets.
    return table3(people_slots(), people_records(), 2);
}

// Takes its block by value, so calls can be nested to patch several bytes of a temporary. `at`
// must lie inside the block, as the index is not checked.
Bytes with_byte(Bytes bytes, std::size_t at, std::uint8_t value)
{
    bytes[at] = value;
    return bytes;
}

// Inside this unnamed namespace it is found before the zero_intro of table_fixture.h. Unlike that
// one it has no length check, so the block must hold at least 32 bytes.
Bytes zero_intro(Bytes bytes)
{
    std::fill(bytes.begin(), bytes.begin() + 32, std::uint8_t{0});
    return bytes;
}

// Drops the bytes from `size` on; a `size` beyond the block's end would pad it with zeros instead.
Bytes cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// A name field of 10 letters and its NUL, the people table's record bytes 9 and 10 zero,
// so that a guess would take the terminator's slot for a field.
Bytes guess_would_overrun()
{
    Bytes table = people_table();
    // A fourth slot would begin at the terminator, offset 128, and its 11-byte name field would
    // end at 138, which is 129 + 9. A zero there closes the name, which is what lets the bytes
    // pass for a field.
    table[129 + 9] = 0;
    return table;
}

// Letters, digits, dots, slashes, underscores and inner dashes pass bare, while a blank, shell
// signs, a backslash or a leading dash bring single quotes. A single quote cannot stand inside
// single quotes, so it closes them, follows escaped and opens them again: it's.dbf becomes
// 'it'\''s.dbf'.
TEST(ShellWord, QuotesAllButPlainNames)
{
    EXPECT_EQ(shell_word("ORDERS.DBF"), "ORDERS.DBF");
    EXPECT_EQ(shell_word("data/old-2024_v1.dbf"), "data/old-2024_v1.dbf");
    EXPECT_EQ(shell_word("my table.dbf"), "'my table.dbf'");
    EXPECT_EQ(shell_word("x;rm -rf ~.dbf"), "'x;rm -rf ~.dbf'");
    EXPECT_EQ(shell_word("$(reboot).dbf"), "'$(reboot).dbf'");
    EXPECT_EQ(shell_word("it's.dbf"), "'it'\\''s.dbf'");
    EXPECT_EQ(shell_word("-n.dbf"), "'-n.dbf'");
    EXPECT_EQ(shell_word("C:\\DATA.DBF"), "'C:\\DATA.DBF'");
}

// The extension is looked for in the last path component, so the dot of old.dir is left alone, and
// the leading dot of .hidden starts a name, not an extension. The new extension is upper case even
// where the old one was orders.dbf.
TEST(SalvageName, ReplacesTheExtension)
{
    EXPECT_EQ(salvage_name("ORDERS.DBF"), "ORDERS_SALVAGE.DBF");
    EXPECT_EQ(salvage_name("data/orders.dbf"), "data/orders_SALVAGE.DBF");
    EXPECT_EQ(salvage_name("old.dir/ORDERS"), "old.dir/ORDERS_SALVAGE.DBF");
    EXPECT_EQ(salvage_name("dir/.hidden"), "dir/.hidden_SALVAGE.DBF");
}

class Tabcheck : public ScratchTest {
protected:
    // Runs in the scratch directory with the default options: empty standard input and both
    // outputs captured in files. The name may come without its extension, as the reports below
    // show PEOPLE.DBF for PEOPLE.
    RunResult check(const std::string& name)
    {
        return run_program(tabcheck_path(), {name}, dir());
    }
};

TEST_F(Tabcheck, SoundTableReportsEverythingAndPasses)
{
    const Bytes table = people_table();
    write("PEOPLE.DBF", table);

    const RunResult run = check("PEOPLE");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, CHECK_BANNER);
    // The report is compared whole, so a change to any label, blank or line order shows up here.
    // The numbers follow from the table: header 32 * 3 + 33 = 129, record 1 + 10 + 3 + 8 = 22, and
    // (174 - 129) / 22 gives 2 records with one byte left over, the marker.
    EXPECT_EQ(run.out,
              "\tReading header ....\n"
              "\n"
              "\t     Table name: PEOPLE.DBF\n"
              "\t         layout: dBASE III/IV\n"
              "\t   version byte: 0x03\n"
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
              "\t    descriptors: 3, ending at the header terminator\n"
              "\t  by the fields: header size 129, record size 22\n"
              "\n"
              "\tWalking records ....\n"
              "\t     size gives: 2 records\n"
              "\t      left over: an end-of-file marker\n"
              "\t   record flags: 2 in use, 0 deleted, 0 neither\n"
              "\n"
              "\t        verdict: sound\n");
    EXPECT_EQ(read("PEOPLE.DBF"), table);
}

// One damaged or odd table and what tabcheck must say about it. The test stores it as T.DBF, so
// the expected commands carry that name. `label` becomes part of the gtest name and must therefore
// be unique and made of letters, digits and underscores.
struct Damage {
    const char* label;
    Bytes table;
    std::string warnings;  // behind the banner
    std::string verdict;   // from the verdict line on
};

class TabcheckVerdicts : public Tabcheck, public ::testing::WithParamInterface<Damage> {};

// A verdict of exactly "sound" also selects exit status 0; other texts mean status 1. An unsound
// table is still a completed check, unlike the status 2 of the tables that cannot be read.
TEST_P(TabcheckVerdicts, FindsTheDamageAndNamesTheRescue)
{
    const Damage& d = GetParam();
    write("T.DBF", d.table);

    const RunResult run = check("T");

    EXPECT_EQ(run.status, d.verdict == "sound" ? 0 : 1);
    EXPECT_EQ(run.err, CHECK_BANNER + d.warnings);
    const auto at = run.out.find("\t        verdict: ");
    // Has to end the test here: the substr below would otherwise work from npos + 18, which wraps
    // to a small offset.
    ASSERT_NE(at, std::string::npos) << run.out;
    // 18 is the length of the verdict label with its tab and blanks. The comparison runs to the
    // end of the output, so nothing may follow the expected text. "sound" gets its line feed added
    // here, while the longer verdicts already end in one.
    EXPECT_EQ(run.out.substr(at + 18), d.verdict + (d.verdict == "sound" ? "\n" : "")) << run.out;
    EXPECT_EQ(read("T.DBF"), d.table);
}

const std::string CHECK_AGAIN = "\tThen check again: tabcheck T.DBF\n";
// The table serves as its own model for tabmend, since the sizes and descriptors in its header are
// still right.
const std::string COUNT_ONLY =
    "not sound\n\tThe header is sound but for its record count. Rescue it with:\n"
    "\t\ttabmend T.DBF T.DBF ?\n";
// Covers both ways out: tabglean builds a new header from the surviving descriptors and tabmend
// applies it, or a sound table takes the place of the salvaged one. RescuedTableIsSound runs the
// first pair of commands.
const std::string SALVAGE_GUESS =
    "not sound\n\tThe field descriptors survived, the intro did not. Rescue it with:\n"
    "\t\ttabglean T.DBF T_SALVAGE.DBF 3 /?\n"
    "\t\ttabmend T.DBF T_SALVAGE.DBF ?\n"
    "\tor, with a sound table of the same structure (SOUND) at hand, in place of tabglean:\n"
    "\t\ttabmend T.DBF SOUND ?\n";

// The numbers come from the patched bytes. Overwriting with G (0x47) makes the header size 0x4747
// = 18247. A cut to 160 bytes leaves 160 - 151 = 9 of the second record, hence truncate to 151 and
// then the marker, octal 032 being 0x1A. Version 0x30 brings a backlink of 263 bytes, so the
// header ends at 129 + 263 = 392, stored as 88 01. In backlink_sound the marker table3 wrote
// counts as the first backlink byte, so 262 zeros and a new marker follow.
INSTANTIATE_TEST_SUITE_P(
    Damages, TabcheckVerdicts,
    ::testing::Values(
        Damage{"count_behind", with_byte(people_table(), 4, 1),
               "WARNING - Stated record count 1 differs from the size's 2\n", COUNT_ONLY + CHECK_AGAIN},
        Damage{"intro_zeroed", zero_intro(people_table()),
               "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
               "WARNING - Stated header size 0 is neither 129 nor 392 with a backlink; the version byte "
               "cannot tell which\n"
               "WARNING - Stated record size 0 differs from 1 + the field lengths, 22\n"
               "WARNING - Stated record count 0 differs from the size's 2\n",
               SALVAGE_GUESS + CHECK_AGAIN},
        Damage{"guess_would_overrun", with_byte(with_byte(guess_would_overrun(), 10, 0), 11, 0),
               "WARNING - Stated record size 0 differs from 1 + the field lengths, 22\n",
               "not sound\n\tThe field descriptors survived, the intro did not. Rescue it with:\n"
               "\t\ttabglean T.DBF T_SALVAGE.DBF 3\n"
               "\t\t(answer Y for fields 1 to 3 and n for field 4)\n"
               "\t\ttabmend T.DBF T_SALVAGE.DBF ?\n"
               "\tor, with a sound table of the same structure (SOUND) at hand, in place of tabglean:\n"
               "\t\ttabmend T.DBF SOUND ?\n" + CHECK_AGAIN},
        Damage{"header_overwritten", Bytes(129, 'G') + people_records() + Bytes{0x1A},
               "WARNING - Version byte 0x47 is none that a dBASE table carries\n"
               "WARNING - No header terminator behind the field descriptors\n"
               "WARNING - The file ends inside its header of 18247 bytes\n",
               "not sound\n\tThe field descriptors are gone too, so tabglean has nothing to salvage.\n"
               "\tOnly a sound table of the same structure (SOUND) can rescue it:\n"
               "\t\ttabmend T.DBF SOUND ?\n" + CHECK_AGAIN},
        Damage{"cut_mid_record", cut(people_table(), 129 + 22 + 9),
               "WARNING - Stated record count 2 differs from the size's 1\n"
               "WARNING - A partial record of 9 bytes at the end\n",
               COUNT_ONLY + "\t\ttruncate -s 151 T.DBF\n\t\tprintf '\\032' >> T.DBF\n" + CHECK_AGAIN},
        Damage{"cut_at_record_boundary", cut(people_table(), 129 + 22),
               "WARNING - Stated record count 2 differs from the size's 1\n"
               "WARNING - No end-of-file marker behind the last record\n",
               COUNT_ONLY + "\t\tprintf '\\032' >> T.DBF\n" + CHECK_AGAIN},
        Damage{"no_end_of_file_marker", cut(people_table(), 129 + 44),
               "WARNING - No end-of-file marker behind the last record\n",
               "not sound\n\t\tprintf '\\032' >> T.DBF\n" + CHECK_AGAIN},
        Damage{"data_behind_marker", people_table() + bytes_of("junk"),
               "WARNING - 4 bytes behind the end-of-file marker\n", "not sound\n" + CHECK_AGAIN},
        Damage{"odd_deletion_flags", with_byte(with_byte(people_table(), 129 + 22, 'X'), 129, '*'),
               "WARNING - 1 records begin with neither a blank nor \"*\", the first is record 2\n",
               "not sound\n"
               "\tRecords that begin with neither a blank nor \"*\" are damaged themselves,\n"
               "\tor the records do not lie where the header says: no header rescue mends that.\n" +
                   CHECK_AGAIN},
        Damage{"backlink_present", with_byte(with_byte(table3(people_slots(), {}, 0), 0, 0x30), 8, 129),
               "WARNING - Stated header size 129 differs from where the descriptors and the backlink "
               "end, 392\n"
               "WARNING - The file ends inside its header of 392 bytes\n",
               SALVAGE_GUESS + CHECK_AGAIN},
        Damage{"backlink_sound",
               with_byte(with_byte(with_byte(table3(people_slots(), {}, 0), 0, 0x30), 8, 0x88), 9, 1) +
                   Bytes(263 - 1, 0) + Bytes{0x1A},
               "", "sound"},
        Damage{"unknown_version_but_consistent", with_byte(people_table(), 0, 0x77),
               "WARNING - Version byte 0x77 is none that a dBASE table carries\n",
               SALVAGE_GUESS + CHECK_AGAIN}),
    LabelName{});

// Covers the II layout in two steps: a sound table first, then the same one without its record
// size. The header is a fixed 8 + 32 * 16 + 1 = 521 bytes however few slots are in use, so the two
// fields end at a blank slot and not at the terminator.
TEST_F(Tabcheck, DbaseTwoTables)
{
    Bytes slots = slot2("NAME", 'C', 20) + slot2("PRICE", 'N', 9, 2);
    slots = slots + repeat(Bytes(16, 0), 30);
    // A deletion flag, NAME in 20 bytes, PRICE in 9.
    const Bytes records = bytes_of(" Widget                1234.50") + bytes_of("*Gadget                   9.99");
    // Guards the hand-typed texts: two records of 1 + 20 + 9 bytes. A blank too many or too few
    // would shift the fields and make the checks below fail for the wrong reason.
    ASSERT_EQ(records.size(), 60U);
    Bytes table = intro2(2, 30) + slots + Bytes{0x0D} + records + Bytes{0x1A};
    write("TWO.DBF", table);

    RunResult run = check("TWO");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, CHECK_BANNER);
    EXPECT_NE(run.out.find("\t         layout: dBASE II\n"), std::string::npos);
    EXPECT_NE(run.out.find("\t   last updated: 1988-03-14\n"), std::string::npos);
    EXPECT_NE(run.out.find("\t    descriptors: 2, ending at a blank slot\n"
                           "\t  by the fields: header size 521, record size 30\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("\t   record flags: 1 in use, 1 deleted, 0 neither\n"), std::string::npos);
    EXPECT_EQ(read("TWO.DBF"), table);

    // One byte is enough: 30 fits in the low byte at offset 6, and the high byte at 7 is 0
    // already.
    table[6] = 0;  // record size gone
    write("TWO.DBF", table);
    run = check("TWO");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, CHECK_BANNER + "WARNING - Stated record size 0 differs from 1 + the field lengths, 30\n");
    // The rescue names layout 2 where the people table gets 3.
    EXPECT_NE(run.out.find("\t\ttabglean TWO.DBF TWO_SALVAGE.DBF 2\n\t\ttabmend TWO.DBF TWO_SALVAGE.DBF ?\n"),
              std::string::npos);
}

TEST_F(Tabcheck, CommandsQuoteTheUsersName)
{
    // The name holds a blank and a semicolon, either of which would split the command if it were
    // pasted unquoted. The count of 9 against 2 records is there so that a rescue is printed at
    // all.
    write("my table;x.dbf", with_byte(people_table(), 4, 9));
    const RunResult run = check("my table;x.dbf");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\t\ttabmend 'my table;x.dbf' 'my table;x.dbf' ?\n"), std::string::npos);
    EXPECT_NE(run.out.find("\tThen check again: tabcheck 'my table;x.dbf'\n"), std::string::npos);
}

// Status 2 stands for a check that could not be made, and the output shows how far it came.
// Without an argument or without the file, not even the reading line appears; the directory and
// the 15-byte file get past that line and fail on the header.
TEST_F(Tabcheck, UnreadableTablesAreFatal)
{
    std::filesystem::create_directory(path("DIR.DBF"));
    write("TINY.DBF", Bytes(15, 3));
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
    };
    for (const Case& c : {Case{{}, "", "Usage:  TABCHECK Table\n"},
                          Case{{"NONE"}, "", "Unable to open -> NONE.DBF\n"},
                          Case{{"DIR"}, "\tReading header ....\n", "Unable to read header from -> DIR.DBF\n"},
                          Case{{"TINY"}, "\tReading header ....\n",
                               "Unable to read header length from -> TINY.DBF\n"}}) {
        const RunResult run = run_program(tabcheck_path(), c.arguments, dir());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, CHECK_BANNER + c.err);
    }
    EXPECT_EQ(read("TINY.DBF"), Bytes(15, 3));
}

// Follows the printed advice from damage to a sound verdict. The order matters: tabglean must
// first write T_SALVAGE from the descriptors left in T, and tabmend then needs it to mend T. The
// intro from tabglean carries a count of 0, so a sound result also shows that the count of 2 was
// put back.
TEST_F(Tabcheck, RescuedTableIsSound)
{
    Bytes damaged = people_table();
    std::fill(damaged.begin(), damaged.begin() + 32, std::uint8_t{0});
    write("T.DBF", damaged);
    // Both tools are asserted, so that a failure in one of them ends the test there and is not
    // mistaken for a wrong verdict of tabcheck.
    ASSERT_EQ(run_program(tabglean_path(), {"T", "T_SALVAGE", "3", "/?"}, dir()).status, 0);
    ASSERT_EQ(run_program(tabmend_path(), {"T", "T_SALVAGE", "?"}, dir()).status, 0);
    const RunResult run = check("T");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, CHECK_BANNER);
}

}  // namespace
}  // namespace tabkit::test
