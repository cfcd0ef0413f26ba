// tabrescue end to end: each damage of each table kind rescued byte for byte
// and taken back by --undo; the plan shown and applied only when told; the
// refusals; and the failures of disks, modes and crashes on the way.
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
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


// The people table as a rescue from a lost intro leaves it: the date is gone.
Bytes people_salvaged()
{
    return with_bytes(people_table(), 1, Bytes{89, 12, 25});
}

Bytes foxpro_sound_header()
{
    return table3_with(0x30, people_slots(), Bytes(263, 0), {}, 0, {});
}

// Visual FoxPro with a memo field: its memo file is a .FPT.
Bytes foxpro_memo_table()
{
    return table3_with(0x30, memo_slots(), Bytes(263, 0), memo_records(), 2, {});
}

// Visual FoxPro's own memo fields: 4 bytes, the block number in binary.
Bytes visual_foxpro_memo_table()
{
    const Bytes records = bytes_of(" Ann       ") + Bytes{1, 0, 0, 0} + bytes_of(" Bob       ") + Bytes{2, 0, 0, 0};
    return table3_with(0x30, {slot3("NAME", 'C', 10), slot3("NOTE", 'M', 4)}, Bytes(263, 0), records, 2, {});
}

// As Visual FoxPro itself writes a memo table: the end-of-file marker behind
// the records and table flag 0x02, which says it has a memo file.
Bytes visual_foxpro_own_memo_table()
{
    const Bytes records = bytes_of(" Ann       ") + Bytes{1, 0, 0, 0} + bytes_of(" Bob       ") + Bytes{2, 0, 0, 0};
    return with_byte(table3_with(0x30, {slot3("NAME", 'C', 10), slot3("NOTE", 'M', 4)}, Bytes(263, 0), records, 2,
                                 {0x1A}),
                     28, 0x02);
}

// A table of a database container: its backlink names the container, and
// table flag 0x04 says it belongs to one.
Bytes visual_foxpro_database_table()
{
    Bytes backlink = bytes_of("..\\DATA\\SHOP.DBC");
    backlink.resize(263, 0);
    return with_byte(table3_with(0x30, people_slots(), backlink, people_records(), 2, {0x1A}), 28, 0x04);
}

// Blocks of 512 bytes, as old FoxPro writes them: "first" and "second" in
// blocks 1 and 2, each a text block (type 1) with its length, big-endian.
Bytes fpt_file()
{
    return Bytes{0, 0, 0, 3, 0, 0, 2, 0} + Bytes(504, 0) + Bytes{0, 0, 0, 1, 0, 0, 0, 5} + bytes_of("first") +
           Bytes(499, 0) + Bytes{0, 0, 0, 1, 0, 0, 0, 6} + bytes_of("second") + Bytes(498, 0);
}

Bytes garbage_intro(Bytes bytes)
{
    for (std::size_t i = 0; i < 32; ++i) {
        bytes[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 29));
    }
    return bytes;
}

// Said behind every advice that names a sound table.
const std::string SUCH_A_TABLE =
    "\tSuch a table: this one from a backup, the same table in another copy of\n"
    "\tthe application's data, or the empty table the application creates.\n";

// Twenty people records under a sibling's header: another table's fields, of the same header size.
Bytes sibling_header_over_people()
{
    return cut(table3({slot3("CODE", 'C', 8), slot3("QTY", 'N', 6), slot3("NOTE", 'C', 30)}, {}, 5), 129) +
           repeat(people_records(), 10) + Bytes{0x1A};
}

// Four records of two text fields (40 bytes each and the flag), no marker,
// under the header of a table of 12 records a byte shorter.
Bytes four_text_records_under_a_sibling()
{
    const Bytes records = bytes_of(" Ann                 Oslo                "
                                   " Bob                 Rome                "
                                   " Cy                  Lima                "
                                   " Di                  Bern                ");
    const Bytes table = cut(table3({slot3("NAME", 'C', 20), slot3("CITY", 'C', 20)}, records, 4), 97 + 4 * 41);
    const Bytes sibling = cut(table3({slot3("CODE", 'C', 19), slot3("NOTE", 'C', 20)}, {}, 12), 97);
    return sibling + Bytes(table.begin() + 97, table.end());
}

class Tabrescue : public ScratchTest {
protected:
    RunResult rescue(const std::vector<std::string>& arguments, const RunOptions& options = {})
    {
        return run_program(tabrescue_path(), arguments, dir(), options);
    }
};

struct Rescue {
    const char* label;
    Bytes damaged;
    Bytes rescued;             // every byte of the table after --yes
    Bytes sound = {};          // S.DBF, given as the sound table where not empty
    Bytes memo = {};           // beside the table
    std::string memo_name = "T.DBT";
};

class TabrescueKinds : public Tabrescue, public ::testing::WithParamInterface<Rescue> {};

TEST_P(TabrescueKinds, RescuesByteForByteAndUndoes)
{
    const Rescue& r = GetParam();
    write("T.DBF", r.damaged);
    if (!r.memo.empty()) {
        write(r.memo_name, r.memo);
    }
    std::vector<std::string> arguments{"--yes", "T"};
    if (!r.sound.empty()) {
        write("S.DBF", r.sound);
        arguments.push_back("S");
    }

    const RunResult run = rescue(arguments);

    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_BYTES_EQ(read("T.DBF"), r.rescued);
    EXPECT_NE(run.out.find("\n\t        verdict: sound\n\tThe undo file T.DBF.undo keeps what was there: "
                           "tabrescue --undo T.DBF\n"),
              std::string::npos)
        << run.out;
    ASSERT_TRUE(exists("T.DBF.undo"));
    if (!r.memo.empty()) {
        EXPECT_BYTES_EQ(read(r.memo_name), r.memo);
    }
    const RunResult check = run_program(tabcheck_path(), {"T"}, dir());
    EXPECT_EQ(check.status, 0) << check.out << check.err;

    const RunResult undo = rescue({"--undo", "T"});
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(undo.err, RESCUE_BANNER);
    EXPECT_EQ(undo.out, "\tRestoring table ....\n\tRestored T.DBF as it was before the rescue\n");
    EXPECT_BYTES_EQ(read("T.DBF"), r.damaged);
    EXPECT_FALSE(exists("T.DBF.undo"));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, TabrescueKinds,
    ::testing::Values(
        Rescue{"count_zero", with_byte(people_table(), 4, 0), people_table()},
        // A marker where a deletion flag belongs, the count and the file's size going on: the flag is the damage.
        Rescue{"marker_where_the_last_flag_belongs", with_byte(people_table(), 129 + 22, 0x1A), people_table()},
        Rescue{"marker_where_a_flag_amid_the_records_belongs",
               with_byte(table3(people_slots(), repeat(people_records(), 10), 20), 129 + 3 * 22, 0x1A),
               table3(people_slots(), repeat(people_records(), 10), 20)},
        Rescue{"count_wrong_foxpro", with_byte(foxpro_table(), 4, 7), foxpro_table()},
        Rescue{"intro_zeroed", zero_intro(people_table()), people_salvaged()},
        Rescue{"intro_garbage", garbage_intro(people_table()), people_salvaged()},
        Rescue{"cut_inside_a_record", cut(people_table(), 129 + 22 + 9),
               with_byte(cut(people_table(), 129 + 22), 4, 1) + Bytes{0x1A}},
        Rescue{"cut_at_the_marker", cut(people_table(), 129 + 22),
               with_byte(cut(people_table(), 129 + 22), 4, 1)},
        Rescue{"memo_dbase_iii_intro_zeroed", zero_intro(memo_table(0x83)),
               with_bytes(memo_table(0x83), 1, Bytes{89, 12, 25}), {}, dbt_iii()},
        Rescue{"memo_dbase_iv_intro_zeroed", zero_intro(memo_table(0x8B)),
               with_bytes(memo_table(0x8B), 1, Bytes{89, 12, 25}), {}, dbt_iv()},
        Rescue{"memo_version_3_with_a_dbt", memo_table(0x03), memo_table(0x83), {}, dbt_iii()},
        Rescue{"foxpro_intro_zeroed", zero_intro(foxpro_table()), with_bytes(foxpro_table(), 1, Bytes{89, 12, 25})},
        Rescue{"foxpro_memo_intro_zeroed_with_sound_table", zero_intro(foxpro_memo_table()),
               foxpro_memo_table(), cut(with_byte(foxpro_memo_table(), 4, 0), 32 + 64 + 1 + 263), fpt_file(),
               "T.FPT"},
        Rescue{"foxpro_record_size_zeroed", with_bytes(foxpro_table(), 10, {0, 0}), foxpro_table()},
        // Records lost at the end: the marker ends those left, in every kind of table.
        Rescue{"foxpro_cut_inside_a_record", cut(foxpro_table(), 392 + 22 + 4),
               with_byte(cut(foxpro_table(), 392 + 22), 4, 1) + Bytes{0x1A}},
        Rescue{"dbase_ii_intro_zeroed", zero_intro2(ii_table()), with_bytes(ii_table(), 3, Bytes{12, 25, 89})},
        Rescue{"dbase_ii_stale_slot_record_size_zeroed",
               with_byte(with_bytes(ii_table(), 8 + 32, with_byte(slot2("OLDNOTE", 'C', 40), 0, 0)), 6, 0),
               with_bytes(ii_table(), 8 + 32, with_byte(slot2("OLDNOTE", 'C', 40), 0, 0))},
        Rescue{"header_32n_plus_34_intro_zeroed",
               zero_intro(table3_with(3, people_slots(), {0}, people_records(), 2, {0x1A})),
               with_bytes(table3_with(3, people_slots(), {0}, people_records(), 2, {0x1A}), 1, Bytes{89, 12, 25})},
        Rescue{"header_overwritten_with_sound_table", Bytes(129, 'G') + people_records() + Bytes{0x1A},
               with_byte(cut(table3(people_slots(), {}, 0), 129), 4, 2) + people_records() + Bytes{0x1A},
               table3(people_slots(), {}, 0)},
        Rescue{"sibling_header_over_it_with_sound_table", sibling_header_over_people(),
               table3(people_slots(), repeat(people_records(), 10), 20), table3(people_slots(), {}, 0)},
        Rescue{"foxpro_intro_zeroed_and_cut_with_sound_table", cut(zero_intro(foxpro_table()), 392 + 22 + 5),
               with_byte(cut(foxpro_table(), 392 + 22), 4, 1) + Bytes{0x1A}, foxpro_sound_header()},
        // Each kind of damage whose evidence suffices: the stated sizes against the descriptors'...
        Rescue{"header_size_bit_flipped", with_byte(people_table(), 8, 129 ^ 32), people_table()},
        Rescue{"record_size_bit_flipped", with_byte(people_table(), 10, 22 ^ 4), people_table()},
        Rescue{"header_size_one_too_large", with_byte(people_table(), 8, 130), people_table()},
        Rescue{"count_and_record_size_garbled_together",
               with_bytes(people_table(), 4, Bytes{1, 0, 0, 0, 129, 0, 44, 0}), people_table()},
        // ... a type byte the values restore, a lost terminator, a version byte one bit off ...
        Rescue{"type_byte_bit_flipped", with_byte(people_table(), 32 + 11, 'B'), people_table()},
        Rescue{"terminator_overwritten", with_byte(people_table(), 128, 'X'), people_table()},
        Rescue{"version_read_as_dbase_ii", with_byte(people_table(), 0, 0x02), people_table()},
        // A memo bit no memo field and no memo file bear out: software that
        // goes by the version byte would look for a .DBT.
        Rescue{"memo_bit_with_no_memo_field_nor_file", with_byte(people_table(), 0, 0x83), people_table()},
        Rescue{"dbase_iv_memo_bits_with_no_memo_field_nor_file", with_byte(people_table(), 0, 0x8B), people_table()},
        // ... and every other byte of an intro that is not lost kept, the language driver too.
        Rescue{"version_bit_flipped_keeps_the_language_driver", with_byte(with_byte(people_table(), 29, 0x57), 0, 0x07),
               with_byte(people_table(), 29, 0x57)},
        Rescue{"foxpro_version_high_bit", with_byte(with_byte(foxpro_table(), 29, 0xC9), 0, 0xB0),
               with_byte(foxpro_table(), 29, 0xC9)},
        // A sound table that tabcheck calls sound: a pad byte, names with bytes behind their NUL.
        Rescue{"sound_table_with_a_pad_byte", zero_intro(table3_with(3, people_slots(), {0}, people_records(), 2, {0x1A})),
               table3_with(3, people_slots(), {0}, people_records(), 2, {0x1A}),
               table3_with(3, people_slots(), {0}, {}, 0, {0x1A})},
        Rescue{"sound_table_with_names_behind_nul", zero_intro(names_behind_nul_table()), names_behind_nul_table(),
               with_byte(cut(names_behind_nul_table(), 129), 4, 0) + Bytes{0x1A}},
        // Memo fields of 10 digits behind a backlink: FoxPro 2 as python3-dbf writes it.
        Rescue{"foxpro_memo_of_digits_intro_zeroed", zero_intro(foxpro_memo_table()),
               with_bytes(with_byte(foxpro_memo_table(), 0, 0xF5), 1, Bytes{89, 12, 25}), {}, fpt_file(), "T.FPT"},
        // Memo fields of 4 bytes: Visual FoxPro's own.
        Rescue{"visual_foxpro_memo_intro_zeroed", zero_intro(visual_foxpro_memo_table()),
               with_bytes(visual_foxpro_memo_table(), 1, Bytes{89, 12, 25}), {}, fpt_file(), "T.FPT"},
        // Byte 28 as the table's own application writes it: the memo flag where
        // the records end in the marker, as Visual FoxPro ends them (python3-dbf,
        // above, writes neither), the database flag where the backlink names one.
        Rescue{"visual_foxpro_own_memo_intro_zeroed", zero_intro(visual_foxpro_own_memo_table()),
               with_bytes(visual_foxpro_own_memo_table(), 1, Bytes{89, 12, 25}), {}, fpt_file(), "T.FPT"},
        Rescue{"visual_foxpro_database_table_intro_zeroed", zero_intro(visual_foxpro_database_table()),
               with_bytes(visual_foxpro_database_table(), 1, Bytes{89, 12, 25})}),
    LabelName{});

// A lost intro's date is the day of the rescue, as every writer sets it: the
// local day, stored as years since 1900 (the tests fix it by TABKIT_TODAY).
TEST_F(Tabrescue, ARebuiltDateIsTheDayOfTheRescue)
{
    const char* fixed = std::getenv("TABKIT_TODAY");
    const std::string kept = fixed == nullptr ? "" : fixed;
    for (const char* day : {"2027-01-02", ""}) {
        SCOPED_TRACE(day);
        write("T.DBF", zero_intro(people_table()));
        std::filesystem::remove(path("T.DBF.undo"));
        if (*day == '\0') {
            unsetenv("TABKIT_TODAY");
        } else {
            setenv("TABKIT_TODAY", day, 1);
        }
        const std::time_t now = std::time(nullptr);
        const RunResult run = rescue({"--yes", "T"});
        const std::tm local = *std::localtime(&now);
        const Bytes table = read("T.DBF");
        ASSERT_GE(table.size(), 4U);
        const Bytes date(table.begin() + 1, table.begin() + 4);
        const Bytes expected = *day != '\0' ? Bytes{127, 1, 2}
                                             : Bytes{static_cast<std::uint8_t>(local.tm_year),
                                                     static_cast<std::uint8_t>(local.tm_mon + 1),
                                                     static_cast<std::uint8_t>(local.tm_mday)};
        EXPECT_EQ(run.status, 0);
        EXPECT_BYTES_EQ(date, expected);
        char shown[16];
        std::snprintf(shown, sizeof shown, "%04d-%02d-%02d", 1900 + expected[0], expected[1], expected[2]);
        EXPECT_NE(run.out.find(std::string("date of last update not a date (0 0 0) -> ") + shown + ", today\n"),
                  std::string::npos)
            << run.out;
    }
    setenv("TABKIT_TODAY", kept.c_str(), 1);
    if (kept.empty()) {
        unsetenv("TABKIT_TODAY");
    }
}

TEST_F(Tabrescue, ShowsThePlanAndAppliesItOnlyWhenTold)
{
    const Bytes damaged = zero_intro(people_table());
    const std::string findings =
        "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
        "WARNING - Stated header size 0 differs from where the records start, 129\n"
        "WARNING - Stated record size 0 differs from 1 + the field lengths, 22\n"
        "WARNING - Stated record count 0 differs from the records present, 2\n";
    const std::string plan =
        "\tReading table ....\n"
        "\n"
        "\t        verdict: not sound\n"
        "\n"
        "\tRescue plan ....\n"
        "\t  at 0: 00 -> 03\n"
        "\t\tversion 0x00 -> 0x03: no backlink and no memo fields\n"
        "\t  at 1: 00 00 00 -> 59 0C 19\n"
        "\t\tdate of last update not a date (0 0 0) -> 1989-12-25, today\n"
        "\t  at 4: 00 00 00 00 -> 02 00 00 00\n"
        "\t\trecord count 0 -> 2: 2 whole records behind the header\n"
        "\t  at 8: 00 00 -> 81 00\n"
        "\t\theader size 0 -> 129: the records follow the field list\n"
        "\t  at 10: 00 00 -> 16 00\n"
        "\t\trecord size 0 -> 22: 1 + the field lengths\n" +
        PEOPLE_FIRST_RECORD;
    write("T.DBF", damaged);

    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        std::string last_line;
    };
    for (const Case& c : {Case{"dry run", {"--dry-run", "T"}, "\tDry run: nothing changed.\n"},
                          Case{"no terminal", {"T"}, "\tNothing changed: no terminal to ask on; --yes applies the plan.\n"}}) {
        SCOPED_TRACE(c.label);
        const RunResult run = rescue(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, RESCUE_BANNER + findings);
        EXPECT_EQ(run.out, plan + c.last_line);
        EXPECT_BYTES_EQ(read("T.DBF"), damaged);
        EXPECT_FALSE(exists("T.DBF.undo"));
    }

    const RunResult run = rescue({"--yes", "T"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, RESCUE_BANNER + findings);
    EXPECT_EQ(run.out, plan +
                           "\tWriting undo file ....\n"
                           "\tWriting rescue ....\n"
                           "\tChecking again ....\n"
                           "\n"
                           "\t        verdict: sound\n"
                           "\tThe undo file T.DBF.undo keeps what was there: tabrescue --undo T.DBF\n");
    EXPECT_BYTES_EQ(read("T.DBF"), people_salvaged());
}

// A sound table's header block is shown by what it changes, not by bytes
// that look alike on both sides; the undo file keeps the bytes.
TEST_F(Tabrescue, ShowsACopiedHeaderByWhatChanges)
{
    struct Case {
        const char* label;
        Bytes table;
        Bytes sound;
        std::string plan;
    };
    const Bytes sound = table3(people_slots(), {}, 0);
    for (const Case& c :
         {Case{"sibling_header", sibling_header_over_people(), sound,
               "\t  at 0: the header block of S.DBF (129 bytes):\n"
               "\t\trecord count 5 -> 20: 20 whole records behind the header\n"
               "\t\trecord size 45 -> 22\n"
               "\t\tfields CODE, QTY, NOTE -> NAME, AGE, BORN\n" +
                   PEOPLE_FIRST_RECORD},
          Case{"intro_zeroed", zero_intro(people_table()), with_bytes(with_byte(sound, 29, 0x57), 14, {1, 2}),
               "\t  at 0: the header block of S.DBF (129 bytes):\n"
               "\t\tversion 0x00 -> 0x03\n"
               "\t\tdate of last update not a date (0 0 0) -> 2024-03-14\n"
               "\t\trecord count 0 -> 2: 2 whole records behind the header\n"
               "\t\theader size 0 -> 129, record size 0 -> 22\n"
               "\t\tlanguage driver 0x00 -> 0x57\n"
               "\t\t2 other bytes, in the first 32 bytes\n" +
                   PEOPLE_FIRST_RECORD},
          Case{"cut_inside_the_header", cut(people_table(), 100), sound,
               "\t  at 0: the first 100 bytes of the header block of S.DBF:\n"
               "\t\trecord count 2 -> 0: no record is left\n"
               "\t  at 100: append 00 00 00 00 ... (30 bytes)\n"
               "\t\tthe rest of that header block and the end-of-file marker\n"}}) {
        SCOPED_TRACE(c.label);
        write("T.DBF", c.table);
        write("S.DBF", c.sound);
        const RunResult run = rescue({"--dry-run", "T", "S"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "\tReading table ....\n\n\t        verdict: not sound\n\n\tRescue plan ....\n" + c.plan +
                               "\tDry run: nothing changed.\n");
        EXPECT_BYTES_EQ(read("T.DBF"), c.table);
    }
}

// Answers the question on a pseudo-terminal: the plan is applied on "y" only.
TEST_F(Tabrescue, AsksOnATerminal)
{
    for (const auto& [answer, applied] : {std::pair<std::string, bool>{"n\n", false}, {"\n", false}, {"y\n", true}}) {
        SCOPED_TRACE("answer " + answer);
        std::filesystem::remove(path("T.DBF.undo"));
        write("T.DBF", with_byte(people_table(), 4, 0));
        int master = -1;
        const std::string program = tabrescue_path();
        const std::string directory = dir();
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            termios modes{};
            tcgetattr(0, &modes);
            modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(0, TCSANOW, &modes);
            if (chdir(directory.c_str()) != 0) {
                _exit(127);
            }
            execl(program.c_str(), program.c_str(), "T", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string screen;
        char buffer[4096];
        while (screen.find("(y/N) ") == std::string::npos) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            ASSERT_GT(got, 0) << screen;
            screen.append(buffer, static_cast<std::size_t>(got));
        }
        ASSERT_EQ(::write(master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
        for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) {
            screen.append(buffer, static_cast<std::size_t>(got));
        }
        const int status = wait_with_limit(pid, 30, "tabrescue on a terminal");
        close(master);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), applied ? 0 : 1) << screen;
        EXPECT_BYTES_EQ(read("T.DBF"), applied ? people_table() : with_byte(people_table(), 4, 0));
        EXPECT_EQ(exists("T.DBF.undo"), applied);
        EXPECT_NE(screen.find(applied ? "verdict: sound" : "\tNothing changed.\r\n"), std::string::npos) << screen;
    }
}

TEST_F(Tabrescue, SoundTablesAndTablesItIsNotSureOf)
{
    struct Case {
        const char* label;
        Bytes table;
        Bytes sound;  // given as --sound S where not empty: the sound table whatever it holds
        int status;
        std::string out_end;
    };
    for (const Case& c :
         {Case{"sound", people_table(), {}, 0, "\n\t        verdict: sound\n\tNothing to rescue.\n"},
          Case{"sound_with_a_note", cut(people_table(), 173), {}, 0,
               "\n\t        verdict: sound\n\tNothing to rescue.\n"},
          Case{"descriptors_gone", Bytes(129, 'G') + people_records() + Bytes{0x1A}, {}, 1,
               "t sound\n"
    "\tNo rescue it is sure of: the field list is gone.\n"
               "\tA sound table of the same structure (SOUND) can rescue it:\n"
               "\t\ttabrescue T.DBF SOUND\n" +
                   SUCH_A_TABLE},
          Case{"unsure", cut(zero_intro(people_table()), 129 + 22 + 3), {}, 1,
               "\tNo rescue it is sure of: the records show no one header size for\n"
               "\tcertain.\n"
               "\tA sound table of the same structure (SOUND) can rescue it:\n"
               "\t\ttabrescue T.DBF SOUND\n" +
                   SUCH_A_TABLE},
          Case{"damaged_records", with_byte(people_table(), 129, 'X'), {}, 1,
               "\tNo rescue it is sure of: records begin with neither a blank nor \"*\":\n"
               "\tthey are damaged themselves, or lie elsewhere.\n"
               "\tThe whole records can go to a new table NEW, the rest to NEW.rejects:\n"
               "\t\ttabrescue --salvage NEW T.DBF\n"
               "\tWhere the header is another table's, a sound table of the same structure\n"
               "\t(SOUND) rescues it:\n"
               "\t\ttabrescue T.DBF SOUND\n" +
                   SUCH_A_TABLE},
          Case{"byte_inserted", with_inserted(table3(people_slots(), repeat(people_records(), 10), 20), 129 + 19 * 22 + 5,
                                              Bytes{' '}),
               {}, 1,
               "ue it is sure of: the records go out of step inside the table, as\n"
               "\twhere bytes are inserted or lost; no header rescue mends that, and no\n"
               "\trecord is cut.\n"
               "\tThe whole records can go to a new table NEW, the rest to NEW.rejects:\n"
               "\t\ttabrescue --salvage NEW T.DBF\n"},
          Case{"count_lost_before_a_marker_amid_records",
               with_byte(table3(people_slots(), repeat(people_records(), 10), 0), 129 + 3 * 22, 0x1A), {}, 1,
               "\tNo rescue it is sure of: an end-of-file marker stands at a record start,\n"
               "\tyet sound records follow it.\n"
               "\tWhere you know how many records it holds (COUNT), this sets that count:\n"
               "\t\ttabmend T.DBF T.DBF COUNT\n"},
          // Another table's header of text fields over four records of text lines up by chance:
          // so few records show nothing, nor does its count, and the 4 bytes behind them are no
          // partial record to cut.
          Case{"sibling_header_over_four_text_records", four_text_records_under_a_sibling(), {}, 1,
               "\tNo rescue it is sure of: the records show no one header size for\n"
               "\tcertain.\n"
               "\tA sound table of the same structure (SOUND) can rescue it:\n"
               "\t\ttabrescue T.DBF SOUND\n" +
                   SUCH_A_TABLE},
          // A field length one bit off (5 -> 1): one record, whose blanks line up at 2 bytes as well.
          Case{"field_length_a_bit_off_in_one_record",
               with_byte(table3({slot3("ID", 'N', 5)}, bytes_of("     0"), 1), 32 + 16, 1), {}, 1,
               "\tNo rescue it is sure of: the records fit two layouts alike, and nothing\n"
               "\ttells which is theirs.\n"
               "\tA sound table of the same structure (SOUND) can rescue it:\n"
               "\t\ttabrescue T.DBF SOUND\n" +
                   SUCH_A_TABLE},
          // A marker where a flag belongs, beside a deleted record: nothing tells which this one was.
          Case{"marker_where_a_flag_belongs_beside_deleted_records",
               with_byte(with_byte(table3(people_slots(), repeat(people_records(), 10), 20), 129 + 5 * 22, '*'),
                         129 + 3 * 22, 0x1A),
               {}, 1,
               "\tNo rescue it is sure of: a deletion flag is an end-of-file marker, and\n"
               "\tthe table holds deleted records: nothing tells whether that record was\n"
               "\tone of them.\n"},
          Case{"field_length_off", with_byte(people_table(), 32 + 32 + 16, 4), {}, 1,
               " rescue it is sure of: a field's description is damaged, and only a\n"
               "\tsound table gives it back.\n"
               "\tA sound table of the same structure (SOUND) can rescue it:\n"
               "\t\ttabrescue T.DBF SOUND\n" +
                   SUCH_A_TABLE},
          Case{"sound_table_of_other_fields", zero_intro(people_table()),
               table3({slot3("NAME", 'C', 10), slot3("BORN", 'D', 8), slot3("AGE", 'N', 3)}, {}, 0), 1,
               "\tNo rescue it is sure of: the sound table's fields are not the table's:\n"
               "\tfield 2 (AGE N 3 here, BORN D 8 there), field 3 (BORN D 8 here, AGE N 3\n"
               "\tthere).\n"
               "\tWithout the sound table, from the table's own evidence:\n"
               "\t\ttabrescue T.DBF\n"},
          Case{"memo_file_missing", zero_intro(memo_table(0x83)), {}, 1,
               "\tNo rescue it is sure of: T.DBT or T.FPT is missing, and what it held\n"
               "\tdoes not come back.\n"
               "\tSo that the table opens, its memo fields empty (or failing, by reader),\n"
               "\ta sound table of the same structure (SOUND) tells the kind of memo file:\n"
               "\t\ttabrescue --new-memo T.DBF SOUND\n" +
                   SUCH_A_TABLE},
          Case{"sound_table_of_other_sizes", Bytes(129, 'G') + people_records() + Bytes{0x1A},
               table3({slot3("NAME", 'C', 10), slot3("AGE", 'N', 4)}, {}, 0), 1,
               "\tNo rescue it is sure of: the sound table's header size 97 and record\n"
               "\tsize 15 do not fit where the records lie.\n"},
          Case{"sound_table_that_is_not", Bytes(129, 'G') + people_records() + Bytes{0x1A},
               with_byte(table3(people_slots(), {}, 0), 10, 99), 1,
               "\tNo rescue it is sure of: the sound table is not sound itself: tabcheck\n"
               "\tS.DBF tells why.\n"}}) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(path("S.DBF"));
        std::filesystem::remove(path("T.FPT"));
        write("T.DBF", c.table);
        std::vector<std::string> arguments{"--yes", "T"};
        if (!c.sound.empty()) {
            write("S.DBF", c.sound);
            arguments.insert(arguments.end(), {"--sound", "S"});
        }
        const RunResult run = rescue(arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        ASSERT_GE(run.out.size(), c.out_end.size());
        EXPECT_EQ(run.out.substr(run.out.size() - c.out_end.size()), c.out_end) << run.out;
        EXPECT_BYTES_EQ(read("T.DBF"), c.table);
        EXPECT_FALSE(exists("T.DBF.undo"));
    }
}

// A file with no sign of a table is not made one by a sound table's header:
// only records at the sound table's layout are that sign.
TEST_F(Tabrescue, FilesThatAreNoTableStayAsTheyAre)
{
    const std::string line = "Remember to call the bank about the papers, then pick up the children at four.\n";
    Bytes random;
    for (std::uint32_t x = 12345; random.size() < 5000;) {
        x = x * 1103515245U + 12345U;
        random.push_back(static_cast<std::uint8_t>(x >> 23));
    }
    // A letter's first lines over the header of a table of two records.
    const Bytes letter = bytes_of("Dear Ann, the figures for the quarter are below; they look fine to me. "
                                  "See you on Monday at the office, and bring the list. Bob!!");
    ASSERT_EQ(letter.size(), 129U);
    const Bytes people = people_table();
    const Bytes text_over_header = letter + Bytes(people.begin() + 129, people.end());
    struct Case {
        const char* label;
        Bytes table;
        std::string err;  // empty: rescued, to the people table
    };
    for (const Case& c : {Case{"one line of text", bytes_of(line), "it holds text"},
                          Case{"random bytes", random, "no fields, no records"},
                          Case{"text over a header, records behind it", text_over_header, ""}}) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(path("T.DBF.undo"));
        write("T.DBF", c.table);
        write("S.DBF", table3(people_slots(), {}, 0));
        // Too few records show their pace without a layout to read them at.
        const RunResult check = run_program(tabcheck_path(), {"T"}, dir());
        EXPECT_EQ(check.status, 2);
        EXPECT_EQ(check.out, "\tReading header ....\n");
        EXPECT_EQ(check.err, CHECK_BANNER + "Unable to check: not a dBASE table (" +
                                 (c.err.empty() ? "it holds text" : c.err) + ") -> T.DBF\n");
        const RunResult run = rescue({"--yes", "T", "S"});
        if (c.err.empty()) {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            EXPECT_BYTES_EQ(read("T.DBF"), people_table());
            EXPECT_TRUE(exists("T.DBF.undo"));
            continue;
        }
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "\tReading table ....\n");
        EXPECT_EQ(run.err, RESCUE_BANNER + "Unable to check: not a dBASE table (" + c.err + ") -> T.DBF\n");
        EXPECT_BYTES_EQ(read("T.DBF"), c.table);
        EXPECT_FALSE(exists("T.DBF.undo"));
    }
}

TEST_F(Tabrescue, UndoRefusesWhatItCannotTakeBack)
{
    const Bytes damaged = zero_intro(people_table());
    write("T.DBF", damaged);
    ASSERT_EQ(rescue({"--yes", "T"}).status, 0);
    const Bytes undo_file = read("T.DBF.undo");

    // Another rescue while the undo file is there.
    RunResult run = rescue({"--yes", "T"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, RESCUE_BANNER + "Unable to rescue while an undo file is there -> T.DBF.undo\n"
                                       "  tabrescue --undo T.DBF takes the rescue back; removing T.DBF.undo keeps it\n");
    EXPECT_EQ(run.out, "");

    // A change made since: the count is no longer what the rescue wrote, nor what was there.
    write("T.DBF", with_byte(people_salvaged(), 4, 9));
    run = rescue({"--undo", "T"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, RESCUE_BANNER + "Unable to undo, the table has changed since the rescue -> T.DBF\n");
    EXPECT_BYTES_EQ(read("T.DBF"), with_byte(people_salvaged(), 4, 9));
    EXPECT_BYTES_EQ(read("T.DBF.undo"), undo_file);

    // A damaged undo file.
    write("T.DBF", people_salvaged());
    write("T.DBF.undo", with_byte(undo_file, 40, static_cast<std::uint8_t>(undo_file[40] ^ 1)));
    run = rescue({"--undo", "T"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, RESCUE_BANNER + "Unable to read undo file, it is damaged -> T.DBF.undo\n");
    write("T.DBF.undo", cut(undo_file, undo_file.size() - 1));
    EXPECT_EQ(rescue({"--undo", "T"}).status, 2);
    EXPECT_BYTES_EQ(read("T.DBF"), people_salvaged());

    // No undo file at all.
    std::filesystem::remove(path("T.DBF.undo"));
    run = rescue({"--undo", "T"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, RESCUE_BANNER + "Unable to open undo file -> T.DBF.undo\n  No such file or directory\n");

    // Two names are two tables, each taken back where its undo file is there.
    run = rescue({"--undo", "T", "S"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, RESCUE_BANNER);
}

struct Fault {
    const char* label;
    Bytes table;
    RunOptions options;
    bool as_nobody_read_only_table;
    bool as_nobody_read_only_folder;
    std::string err;       // behind the banner and the findings
    bool undo_file_left;   // and --undo gives the damaged table back
    bool plan_shown = true;  // where it cannot be applied, no plan is shown
};

class TabrescueFaults : public Tabrescue, public ::testing::WithParamInterface<Fault> {};

RunOptions failing(const std::string& call)
{
    RunOptions options;
    options.fail_call = call;
    return options;
}

RunOptions limited(long bytes)
{
    RunOptions options;
    options.file_size_limit = bytes;
    return options;
}

RunOptions read_only_mount()
{
    RunOptions options;
    options.read_only_mount = true;
    return options;
}

TEST_P(TabrescueFaults, NeverLeavesATableThatCannotBeTakenBack)
{
    const Fault& f = GetParam();
    const Bytes& table = f.table;
    write("T.DBF", table);
    RunOptions options = f.options;
    if (f.as_nobody_read_only_table) {
        chmod(path("T.DBF").c_str(), 0444);
        options.as_nobody = true;
    }
    if (f.as_nobody_read_only_folder) {
        chmod(path("T.DBF").c_str(), 0666);
        chmod(dir().c_str(), 0555);
        options.as_nobody = true;
    }
    const RunResult run = rescue({"--yes", "T"}, options);
    chmod(dir().c_str(), 0755);
    if (f.options.read_only_mount && run.status == RUN_CANNOT_MOUNT) {
        GTEST_SKIP() << "no read-only mount can be made here: " << run.err;
    }

    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.out.find("Rescue plan") != std::string::npos, f.plan_shown) << run.out;
    const auto at = run.err.find(f.err);
    EXPECT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(at + f.err.size(), run.err.size()) << run.err;
    EXPECT_EQ(exists("T.DBF.undo"), f.undo_file_left);
    if (f.undo_file_left) {
        const RunResult undo = rescue({"--undo", "T"});
        EXPECT_EQ(undo.status, 0) << undo.err;
        EXPECT_FALSE(exists("T.DBF.undo"));
    }
    EXPECT_BYTES_EQ(read("T.DBF"), table);
}

// Five fields of the intro to write, one by one.
Bytes intro_lost()
{
    return zero_intro(people_table());
}

// A partial record of 900 bytes to remove: more than the error lines take.
Bytes long_partial_record()
{
    // A date in each record shows the layout: one record alone is thin evidence for a cut.
    const std::vector<Bytes> slots{slot3("A", 'C', 255), slot3("B", 'C', 255), slot3("C", 'C', 255),
                                   slot3("D", 'C', 247), slot3("E", 'D', 8)};
    return cut(table3(slots,
                      Bytes{' '} + Bytes(1012, 'x') + bytes_of("20240102") + Bytes{' '} + Bytes(1012, 'y') +
                          bytes_of("20240103"),
                      2),
               193 + 1021 + 900);
}

// A count to write, a partial record to remove, a marker to append.
Bytes cut_short()
{
    return cut(people_table(), 129 + 22 + 9);
}

// The shim's failing call sets errno to EIO.
const std::string WRITE_FAILED =
    "Unable to write the rescue into -> T.DBF\n  Input/output error\n"
    "The undo file keeps what the table held -> T.DBF.undo\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, TabrescueFaults,
    ::testing::Values(
        Fault{"read_only_table", intro_lost(), {}, true, false, "Unable to open for writing -> T.DBF\n  Permission denied\n",
              false, false},
        Fault{"folder_not_writable", intro_lost(), {}, false, true,
              "Unable to create undo file -> T.DBF.undo\n  Permission denied\n", false, false},
        Fault{"read_only_file_system", intro_lost(), read_only_mount(), false, false,
              "Unable to open for writing -> T.DBF\n  Read-only file system\n", false, false},
        Fault{"disk_full_at_the_undo_file", long_partial_record(), limited(700), false, false,
              "Unable to write undo file -> T.DBF.undo\n  File too large\n", false},
        Fault{"undo_write_fails", intro_lost(), failing("fwrite:1"), false, false,
              "Unable to write undo file -> T.DBF.undo\n  Input/output error\n", false},
        Fault{"version_write_fails", intro_lost(), failing("fwrite:2"), false, false, WRITE_FAILED, true},
        Fault{"date_write_fails", intro_lost(), failing("fwrite:3"), false, false, WRITE_FAILED, true},
        Fault{"count_write_fails", intro_lost(), failing("fwrite:4"), false, false, WRITE_FAILED, true},
        Fault{"header_size_write_fails", intro_lost(), failing("fwrite:5"), false, false, WRITE_FAILED, true},
        Fault{"record_size_write_fails", intro_lost(), failing("fwrite:6"), false, false, WRITE_FAILED, true},
        Fault{"flush_to_disk_fails", intro_lost(), failing("fflush:7"), false, false, WRITE_FAILED, true},
        Fault{"the_append_fails", cut_short(), failing("fwrite:3"), false, false, WRITE_FAILED, true}),
    LabelName{});

// A dry run changes nothing, so it needs no right to write: the plan is shown
// for a read-only table and on a read-only file system alike.
TEST_F(Tabrescue, DryRunNeedsNoRightToWrite)
{
    const Bytes table = with_byte(people_table(), 4, 0);
    const std::string plan =
        "\tReading table ....\n\n\t        verdict: not sound\n\n\tRescue plan ....\n"
        "\t  at 4: 00 00 00 00 -> 02 00 00 00\n\t\trecord count 0 -> 2: 2 whole records behind the header\n" +
        PEOPLE_FIRST_RECORD + "\tDry run: nothing changed.\n";
    for (const bool mount : {false, true}) {
        SCOPED_TRACE(mount ? "read-only file system" : "read-only table");
        write("T.DBF", table);
        chmod(path("T.DBF").c_str(), mount ? 0644 : 0444);
        RunOptions options;
        options.as_nobody = !mount;
        options.read_only_mount = mount;
        const RunResult run = rescue({"-n", "T"}, options);
        if (mount && run.status == RUN_CANNOT_MOUNT) {
            GTEST_SKIP() << "no read-only mount can be made here: " << run.err;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, plan);
        EXPECT_EQ(run.err, RESCUE_BANNER + "WARNING - Stated record count 0 differs from the records present, 2\n");
        EXPECT_BYTES_EQ(read("T.DBF"), table);
        EXPECT_FALSE(exists("T.DBF.undo"));
        chmod(path("T.DBF").c_str(), 0644);
    }
}

TEST_F(Tabrescue, KilledBetweenTwoWritesTheUndoBringsTheTableBack)
{
    for (const auto& [damaged, call] :
         {std::pair<Bytes, std::string>{intro_lost(), "fwrite:2:kill"}, {intro_lost(), "fwrite:4:kill"},
          {intro_lost(), "fwrite:6:kill"}, {cut_short(), "fwrite:2:kill"}, {cut_short(), "fwrite:3:kill"}}) {
        SCOPED_TRACE(call);
        std::filesystem::remove(path("T.DBF.undo"));
        write("T.DBF", damaged);
        RunOptions options;
        options.fail_call = call;
        const RunResult run = rescue({"--yes", "T"}, options);
        EXPECT_EQ(run.status, -1) << "killed";
        ASSERT_TRUE(exists("T.DBF.undo"));
        // Until the user chooses, no second rescue.
        EXPECT_EQ(rescue({"--yes", "T"}).status, 2);
        const RunResult undo = rescue({"--undo", "T"});
        EXPECT_EQ(undo.status, 0) << undo.err;
        EXPECT_BYTES_EQ(read("T.DBF"), damaged);
        EXPECT_FALSE(exists("T.DBF.undo"));
    }
}

}  // namespace
}  // namespace tabkit::test
