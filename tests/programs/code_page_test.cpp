// The code page told from the text, end to end: the page, the brief line and
// the warning where byte 29 or a .cpg names a page the text contradicts;
// tabrescue --code-page with its plan, its .cpg and its undo, byte for byte;
// a lost intro's byte 29 from the page told.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_texts.h"
#include "run_program.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

// Russian names and places in cp866: 73 letters.
const std::vector<std::string> RUSSIAN_866 = {
    "\x88\xA2\xA0\xAD\xAE\xA2 \x91\xA5\xE0\xA3\xA5\xA9",
    "\x8C\xAE\xE1\xAA\xA2\xA0",
    "\x91\xAC\xA8\xE0\xAD\xAE\xA2\xA0 \x8D\xA0\xE2\xA0\xAB\xEC\xEF",
    "\x91\xA0\xAD\xAA\xE2-\x8F\xA5\xE2\xA5\xE0\xA1\xE3\xE0\xA3",
    "\x8A\xE3\xA7\xAD\xA5\xE6\xAE\xA2 \x84\xAC\xA8\xE2\xE0\xA8\xA9",
    "\x8D\xAE\xA2\xAE\xE1\xA8\xA1\xA8\xE0\xE1\xAA",
};

// A table with the single field NAME, 20 wide, and the given mark in byte 29. The values are raw
// bytes in whatever page the test means; nothing here converts them.
Bytes names_table(std::uint8_t language_driver, const std::vector<std::string>& values)
{
    Bytes records;
    for (std::string value : values) {
        // Padded with spaces to the field's width; a longer value would be cut. With the space in
        // front, which marks a record as not deleted, each record takes 21 bytes.
        value.resize(20, ' ');
        records = records + bytes_of(" " + value);
    }
    return with_byte(table3({slot3("NAME", 'C', 20)}, records, static_cast<std::uint32_t>(values.size())), 29,
                     language_driver);
}

class CodePage : public ScratchTest {};

// The letters of the six values add up as 12 + 6 + 15 + 14 + 15 + 11 = 73; spaces and the hyphen
// are not counted. A change to RUSSIAN_866 changes this number in all the expected texts.
const std::string TOLD = "cp866, told from 73 letters: certain";
// On one line, as the JSON carries it; CONTRADICTED_LINES has to say the same words, broken for
// the terminal.
const std::string CONTRADICTED =
    "Byte 29 names cp1252, but the text reads as cp866 (told from 73 letters): readers misread it; the records are "
    "sound, and tabrescue --code-page cp866 sets it";
// The same, as the warning fitted to the terminal.
const std::string CONTRADICTED_LINES =
    "WARNING - Byte 29 names cp1252, but the text reads as cp866 (told from 73\n"
    "          letters): readers misread it; the records are sound, and tabrescue\n"
    "          --code-page cp866 sets it\n";

// One table's text tells a page and the other's is plain ASCII, and neither has a mark in byte 29.
// The full page and the brief line are both checked, and a missing mark alone must leave the
// status at 0.
TEST_F(CodePage, TabcheckTellsThePageWhereNothingNamesIt)
{
    write("T.DBF", names_table(0x00, RUSSIAN_866));
    write("A.DBF", names_table(0x00, {"Smith", "Jones"}));

    const RunResult page = run_program(tabcheck_path(), {"T"}, dir());
    EXPECT_EQ(page.status, 0);
    EXPECT_EQ(page.err, CHECK_BANNER);
    EXPECT_NE(page.out.find("\t      code page: 0x00: none, readers guess\n\t    by the text: " + TOLD + "\n"),
              std::string::npos)
        << page.out;

    // The brief run prints no banner, so its error stream is expected to be empty.
    const RunResult brief = run_program(tabcheck_path(), {"-q", "T", "A"}, dir());
    EXPECT_EQ(brief.status, 0);
    EXPECT_EQ(brief.err, "");
    // ASCII text needs no page: nothing said of it.
    EXPECT_EQ(brief.out, "T.DBF: sound; text: " + TOLD + "\nA.DBF: sound\n"
                         "2 tables: 2 sound, 0 not sound, 0 unreadable or not tables\n");
}

// The page named can come from byte 29 (T) or from the .cpg (C), and either one can be
// contradicted. R is the control: 0x65 stands for cp866, which its text bears out. A wrong mark
// leaves the records sound, so the status stays 0.
TEST_F(CodePage, APageTheTextContradictsIsAWarningOnASoundTable)
{
    write("T.DBF", names_table(0x03, RUSSIAN_866));
    write("C.DBF", names_table(0x00, RUSSIAN_866));
    write("C.cpg", bytes_of("1252\n"));
    // A page the text bears out: no warning.
    write("R.DBF", names_table(0x65, RUSSIAN_866));

    const RunResult page = run_program(tabcheck_path(), {"T"}, dir());
    EXPECT_EQ(page.status, 0);
    // In the full check the warning goes to the error stream, behind the banner.
    EXPECT_EQ(page.err, CHECK_BANNER + CONTRADICTED_LINES);
    EXPECT_NE(page.out.find("\t        verdict: sound\n"), std::string::npos) << page.out;
    // The warning already says what the text reads as, so the page must not tell it a second time.
    EXPECT_EQ(page.out.find("by the text"), std::string::npos) << page.out;

    const RunResult brief = run_program(tabcheck_path(), {"-q", "T", "C", "R"}, dir());
    EXPECT_EQ(brief.status, 0);
    // With -q the warning is part of the table's own line on standard output, and the error stream
    // stays empty.
    EXPECT_EQ(brief.err, "");
    EXPECT_EQ(brief.out,
              "T.DBF: sound, with a warning: code page mark wrong\n"
              "C.DBF: sound, with a warning: code page mark wrong\n"
              "R.DBF: sound\n3 tables: 3 sound, 0 not sound, 0 unreadable or not tables\n");
}

// T and U hold the same text and differ only in byte 29, so what is told is the same for both
// while the page they are read by is not.
TEST_F(CodePage, JsonNamesThePageAndHowItWasTold)
{
    write("T.DBF", names_table(0x03, RUSSIAN_866));
    write("U.DBF", names_table(0x00, RUSSIAN_866));

    const RunResult run = run_program(tabcheck_path(), {"--json", "--show=1", "T", "U"}, dir());

    EXPECT_EQ(run.status, 0);
    // Shared by both expectations below, since the telling depends on the text and not on the
    // mark.
    const std::string told =
        "{\"certainty\":\"certain\",\"pages\":[\"cp866\"],\"letters\":73,\"text\":\"" + TOLD + "\"}";
    EXPECT_NE(run.out.find("\"warnings\":[{\"code\":\"code_page_contradicted\",\"text\":\"" + CONTRADICTED + "\"}]"),
              std::string::npos)
        << run.out;
    // A mark that the text contradicts is still the one the table is read by: the warning tells of
    // it, but read_as stays cp1252.
    EXPECT_NE(run.out.find("\"code_page\":{\"byte_29\":3,\"byte_29_names\":\"cp1252\",\"code_page_file_names\":null,"
                           "\"told\":" + told + ",\"read_as\":\"cp1252\",\"read_by\":\"byte_29\"}"),
              std::string::npos)
        << run.out;
    // With neither a mark nor a .cpg, the page told from the text takes their place.
    EXPECT_NE(run.out.find("\"code_page\":{\"byte_29\":0,\"byte_29_names\":null,\"code_page_file_names\":null,"
                           "\"told\":" + told + ",\"read_as\":\"cp866\",\"read_by\":\"text\"}"),
              std::string::npos)
        << run.out;
    // A double-byte page told reads as such.
    write("B.DBF", names_table(0x00, {"\xBB\x4F\xA5\x5F\xA5\xAB\x20\xA5\x78\xA4\xA4",
                                      "\xB0\xAA\xB6\xAF\xA5\xAB\x20\xB7\x73\xA6\xCB"}));
    // The count is of characters, not bytes: each value holds five two-byte characters around a
    // space, 10 in all. Some second bytes, such as 4F and 5F, lie in the ASCII range, so a reader
    // going byte by byte would get them wrong.
    const RunResult big5 = run_program(tabcheck_path(), {"--json", "--show=1", "B"}, dir());
    EXPECT_NE(big5.out.find("\"told\":{\"certainty\":\"certain\",\"pages\":[\"cp950\"],\"letters\":10,\"text\":\"cp950, "
                            "told from 10 characters: certain\"},\"read_as\":\"cp950\",\"read_by\":\"text\"}"),
              std::string::npos)
        << big5.out;
    EXPECT_NE(big5.out.find("\"value\":\"\u81FA\u5317\u5E02 \u53F0\u4E2D\""), std::string::npos) << big5.out;
    // Shown decoded by the page told, saying so.
    EXPECT_NE(run.out.find("\"read_as_told\":\"" + TOLD + "\",\"shown\":[{\"record\":1,\"deleted\":false,\"values\":"
                           "[{\"field\":\"NAME\",\"type\":\"C\",\"value\":\"\u0418\u0432\u0430\u043D\u043E\u0432 "
                           "\u0421\u0435\u0440\u0433\u0435\u0439\",\"parses\":true}]}"),
              std::string::npos)
        << run.out;
}

// The memos' text tells the page too, where the character fields hold ASCII alone.
TEST_F(CodePage, MemoTextTellsThePage)
{
    // The six values are split between two memos, three in each, so the 73 letters are reached
    // only when both are read.
    std::string first;
    std::string second;
    for (std::size_t k = 0; k < RUSSIAN_866.size(); ++k) {
        (k < 3 ? first : second).append(RUSSIAN_866[k]).append("\r\n");
    }
    // Three blocks of 512 bytes. Block 0 begins with 3, the next free block. Each memo ends with
    // two 1A bytes and is filled up with zeros: the first text is 41 bytes, so 41 + 2 + 469 = 512,
    // the second 48, so 48 + 2 + 462. A text over 510 bytes would make the subtraction wrap.
    const Bytes memo = Bytes{3} + Bytes(511, 0) + bytes_of(first) + Bytes{0x1A, 0x1A} +
                       Bytes(510 - first.size(), 0) + bytes_of(second) + Bytes{0x1A, 0x1A} +
                       Bytes(510 - second.size(), 0);
    write("T.DBF", memo_table(0x83));
    write("T.DBT", memo);
    // The same table and memo with the mark of cp1252 added: the memo's text must be able to
    // contradict a mark, not only stand in for a missing one.
    write("C.DBF", with_byte(memo_table(0x83), 29, 0x03));
    write("C.DBT", memo);

    const RunResult run = run_program(tabcheck_path(), {"-q", "T", "C"}, dir());

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "T.DBF: sound; text: " + TOLD + "\nC.DBF: sound, with a warning: code page mark wrong" +
                           "\n2 tables: 2 sound, 0 not sound, 0 unreadable or not tables\n");
}

// ---- tabrescue --code-page ---------------------------------------------------------

struct SetCase {
    // Names the case in the test's name through LabelName, so each has to differ from the others.
    const char* label;
    // 0x00 is no mark, 0x03 stands for cp1252 and 0x65 for cp866.
    std::uint8_t driver;                 // byte 29 before
    std::string code_page_file;          // T.cpg before; empty: none
    // The table's name is added behind these by the test, so a case leaves it out.
    std::vector<std::string> arguments;  // before the table
    // 0 where the change was made or none was needed, 1 for a dry run that shows a plan, 2 for a
    // refusal or a wrong use of the options.
    int status;
    // The whole of standard output, compared exactly, line breaks of the fitted text included.
    std::string out;
    std::string err;                     // behind the banner
    // The byte after the rescue and before the undo; where nothing is written it equals `driver`.
    std::uint8_t driver_after;
    // The length may change: "1252\r\n" is 6 bytes and "CP866\r\n" is 7, so that plan overwrites
    // bytes 0 to 5 and appends the last one, 0A, at 6.
    std::string code_page_file_after;    // empty: none
};

class SetCodePage : public CodePage, public ::testing::WithParamInterface<SetCase> {};

// How the output ends when a plan was applied. The undo file comes before the rescue in it, since
// the old bytes must be on the disk before the first one changes.
const std::string APPLIED = "\tWriting undo file ....\n\tWriting rescue ....\n\tChecking again ....\n\n"
                            "\t        verdict: sound\n"
                            "\tThe undo file T.DBF.undo keeps what was there: tabrescue --undo T.DBF\n";
// Fits only tables with no .cpg beside them; with one, the plan also speaks of the readers that
// take the .cpg first.
const std::string BY_BYTE_29 =
    "\tReaders that go by byte 29 (dbfread, python3-dbf, and GDAL where no .cpg\n"
    "\tlies beside the table) then read the text as cp866.\n";

// Runs one case forward and, where it wrote anything, back again. The table and the .cpg are
// compared byte for byte after each of the two runs, so a stray change fails even when the
// messages are right.
TEST_P(SetCodePage, SetsByte29AndTheCpgAndTakesThemBack)
{
    const SetCase& c = GetParam();
    // Kept for both comparisons: the table after the rescue may differ from it in byte 29 alone,
    // and after the undo not at all.
    const Bytes before = names_table(c.driver, RUSSIAN_866);
    write("T.DBF", before);
    if (!c.code_page_file.empty()) {
        write("T.cpg", bytes_of(c.code_page_file));
    }
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("T");

    const RunResult run = run_program(tabrescue_path(), arguments, dir());

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    // The banner is expected in every case, even where the options are refused before the table is
    // read.
    EXPECT_EQ(run.err, RESCUE_BANNER + c.err);
    EXPECT_BYTES_EQ(read("T.DBF"), with_byte(before, 29, c.driver_after));
    // A .cpg must neither appear where none is expected nor go missing where one is; its content
    // is compared only where there should be one.
    EXPECT_EQ(exists("T.cpg"), !c.code_page_file_after.empty());
    if (!c.code_page_file_after.empty()) {
        EXPECT_BYTES_EQ(read("T.cpg"), bytes_of(c.code_page_file_after));
    }
    // A dry run, a refusal and a table that already names the page leave no undo file, so there is
    // nothing to take back.
    if (!exists("T.DBF.undo")) {
        return;
    }
    const RunResult undo = run_program(tabrescue_path(), {"--undo", "T"}, dir());
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    EXPECT_BYTES_EQ(read("T.DBF"), before);
    // Undoing removes a .cpg that the rescue made and puts the old content back into one that it
    // rewrote.
    EXPECT_EQ(exists("T.cpg"), !c.code_page_file.empty());
    if (!c.code_page_file.empty()) {
        EXPECT_BYTES_EQ(read("T.cpg"), bytes_of(c.code_page_file));
    }
    // A finished undo takes its own file away, which would otherwise bar the next rescue of this
    // table.
    EXPECT_FALSE(exists("T.DBF.undo"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetCodePage,
    ::testing::Values(
        SetCase{"mark_over_another", 0x03, "", {"--yes", "--code-page", "866"}, 0,
                "\tReading table ....\n\n\t        verdict: sound\n\n\tRescue plan ....\n"
                "\t  at 29: 03 -> 65\n\t\tlanguage driver 0x03 -> 0x65: code page 866, as asked\n" +
                    BY_BYTE_29 + APPLIED,
                CONTRADICTED_LINES,
                0x65,
                ""},
        SetCase{"dry_run",
                0x00,
                "",
                {"-n", "--code-page", "cp866"},
                1,
                "\tReading table ....\n\n\t        verdict: sound\n\n\tRescue plan ....\n"
                "\t  at 29: 00 -> 65\n\t\tlanguage driver 0x00 -> 0x65: code page 866, as asked\n" +
                    BY_BYTE_29 + "\tDry run: nothing changed.\n",
                "", 0x00, ""},
        // A .cpg beside the table is rewritten too, its line's end kept.
        SetCase{"cpg_rewritten", 0x00, "1252\r\n", {"--yes", "--code-page", "866"}, 0,
                "\tReading table ....\n\n\t        verdict: sound\n\n\tRescue plan ....\n"
                "\t  at 29: 00 -> 65\n\t\tlanguage driver 0x00 -> 0x65: code page 866, as asked\n"
                "\tin T.cpg:\n\t  at 0: 31 32 35 32 0D 0A -> 43 50 38 36 36 0D\n"
                "\t\t\"1252\" -> \"CP866\": code page cp866, as asked\n\t  at 6: append 0A\n"
                "\t\tthe rest of the .cpg\n"
                "\tReaders that go by byte 29 (dbfread, python3-dbf) and those that take\n"
                "\tthe .cpg first (GDAL, QGIS) then read the text as cp866.\n" +
                    APPLIED,
                "WARNING - T.cpg says \"1252\", but the text reads as cp866 (told from 73 letters):\n"
                "          readers that take the .cpg misread it; the records are sound, and\n"
                "          tabrescue --code-page cp866 rewrites it\n",
                0x65,
                "CP866\r\n"},
        // A page without a mark: byte 29 to none, a .cpg made; the text contradicts it, so --force.
        SetCase{"no_mark_made_cpg", 0x65, "", {"--yes", "--code-page", "utf-8", "--force"}, 0,
                "\tReading table ....\n\n\t        verdict: sound\n\n\tRescue plan ....\n"
                "\t  at 29: 65 -> 00\n\t\tlanguage driver 0x65 -> 0x00: no mark stands for UTF-8, and one\n"
                "\t\tfor another page would mislead readers\n"
                "\tmake T.cpg:\n\t  at 0: append 55 54 46 2D 38\n\t\tthe code page, UTF-8, as asked\n"
                "\tByte 29 has no mark for UTF-8: readers that take the .cpg (GDAL, QGIS)\n"
                "\tthen read the text as UTF-8; those that go by byte 29 alone (dbfread,\n"
                "\tpython3-dbf) are to be told it.\n"
                "\tWriting undo file ....\n\tWriting rescue ....\n\tChecking again ....\n\n"
                "\t        verdict: sound\n"
                "\tThe undo file T.DBF.undo keeps what was there: tabrescue --undo T.DBF\n",
                "WARNING - T.cpg says \"UTF-8\", but the text reads as cp866 (told from 73\n"
                "          letters): readers that take the .cpg misread it; the records are\n"
                "          sound, and tabrescue --code-page cp866 rewrites it\n",
                0x00,
                "UTF-8"},
        SetCase{"refused",
                0x00,
                "",
                {"--yes", "--code-page", "1252"},
                2,
                "\tReading table ....\n",
                "Unable to set code page cp1252, which the text contradicts -> T.DBF\n"
                "  its text reads as cp866, told from 73 letters: certain; tabrescue --code-page\n"
                "  1252 --force T.DBF sets it all the same\n",
                0x00,
                ""},
        SetCase{"forced",
                0x00,
                "",
                {"--yes", "--code-page", "1252", "--force"},
                0,
                "\tReading table ....\n\n\t        verdict: sound\n\n\tRescue plan ....\n"
                "\t  at 29: 00 -> 03\n\t\tlanguage driver 0x00 -> 0x03: code page 1252, as asked\n"
                "\tReaders that go by byte 29 (dbfread, python3-dbf, and GDAL where no .cpg\n"
                "\tlies beside the table) then read the text as cp1252.\n" +
                    APPLIED,
                CONTRADICTED_LINES,
                0x03,
                ""},
        SetCase{
            "already_named",
            0x65,
            "",
            {"--yes", "--code-page", "866"},
            0,
            "\tReading table ....\n\n\t        verdict: sound\n\tNothing to change: the table names cp866 already.\n",
            "",
            0x65,
            ""},
        SetCase{"unknown_page",
                0x00,
                "",
                {"--code-page", "latin9"},
                2,
                "",
                "No code page these programs know -> latin9\n" + RESCUE_USAGE,
                0x00,
                ""},
        SetCase{"force_alone",
                0x00,
                "",
                {"--force"},
                2,
                "",
                "--force goes with --code-page -> --force\n" + RESCUE_USAGE,
                0x00,
                ""},
        SetCase{"with_undo",
                0x00,
                "",
                {"--undo", "--code-page", "866"},
                2,
                "",
                "Options that exclude each other -> --undo --code-page\n" + RESCUE_USAGE,
                0x00,
                ""}),
    LabelName{});

// After a lost intro, byte 29 is the page the text tells for certain, as a guess.
TEST_F(CodePage, ALostIntroGetsByte29FromTheText)
{
    // The text lies in the records, behind the first 32 bytes, so it can still be read once those
    // are zero.
    write("T.DBF", zero_intro(names_table(0x00, RUSSIAN_866)));

    const RunResult run = run_program(tabrescue_path(), {"-n", "T"}, dir());

    // A dry run with a plan to apply ends in 1.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\t  at 29: 00 -> 65\n\t\tlanguage driver 0x00 -> 0x65: the first 32 bytes are lost; its\n"
                           "\t\ttext reads as cp866, told from 73 letters for certain: a guess\n"
                           "\t\tfrom the text, which nothing else names\n"),
              std::string::npos)
        << run.out;
    // The first record read at the new layout, in that page.
    EXPECT_NE(run.out.find("\t    NAME       : \u0418\u0432\u0430\u043D\u043E\u0432 \u0421\u0435\u0440\u0433\u0435\u0439\n"),
              std::string::npos)
        << run.out;
}

// Western text reads alike in pages that differ only in letters it does not
// hold: byte 29 is the likeliest's mark, a guess that decodes it the same as any of them.
TEST_F(CodePage, ALostIntroGetsTheLikeliestOfPagesThatReadItAlike)
{
    // The literals are split before "e" because a hex escape takes every hex digit that follows:
    // \xDFe would be one number too large for a char. The bytes above ASCII are FC, F6, DF, FC,
    // DF, FC: 6 letters.
    const Bytes sound = names_table(0x03, {"M\xFCller", "K\xF6ln", "Stra\xDF" "e", "Gr\xFC\xDF" "e aus D\xFCsseldorf"});
    write("T.DBF", zero_intro(sound));

    // The three bytes FC, F6 and DF stand for the same letters in cp1252, cp1254 and cp1250, so
    // the text cannot choose between them and all three are named.
    const RunResult check = run_program(tabcheck_path(), {"T"}, dir());
    EXPECT_NE(check.out.find("\t    by the text: cp1252 most likely, told from 6 letters: cp1254 and\n"
                             "\t                 cp1250 read every byte of it alike\n"),
              std::string::npos)
        << check.out;

    // Applied and not only planned, so that the byte written can be read back from the table.
    const RunResult run = run_program(tabrescue_path(), {"--yes", "T"}, dir());

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\t  at 29: 00 -> 03\n\t\tlanguage driver 0x00 -> 0x03: the first 32 bytes are lost; its\n"
                           "\t\ttext reads as cp1252, told from 6 letters as the likeliest of\n"
                           "\t\tthe pages that read every byte of it alike (cp1254 and cp1250\n"
                           "\t\ttoo): a guess from the text, which nothing else names, and\n"
                           "\t\treaders decode it the same by each\n"),
              std::string::npos)
        << run.out;
    // Also the mark that the table held before its intro was zeroed.
    EXPECT_EQ(read("T.DBF")[29], 0x03);
}

// A lost intro's byte 29 is noise, however like a mark it looks: the text
// is read, shown and restored by the page it tells, and no warning is given.
TEST_F(CodePage, ALostIntrosByte29NamesNoPage)
{
    // The mark is put in after the zeroing; the other way round it would be wiped out. In a table
    // with its intro whole, this same 0x03 over the same text brings the warning.
    write("T.DBF", with_byte(zero_intro(names_table(0x00, RUSSIAN_866)), 29, 0x03));

    const RunResult page = run_program(tabcheck_path(), {"--show=1", "T"}, dir());
    // Not sound this time, unlike the tables whose mark alone is wrong.
    EXPECT_EQ(page.status, 1);
    // Only these words are looked for, so that other messages about the damage do not fail the
    // test.
    EXPECT_EQ(page.err.find("code page"), std::string::npos) << page.err;
    EXPECT_NE(page.out.find("\t      code page: 0x03: code page 1252, but the first 32 bytes are lost:\n"
                            "\t                 they name no page\n"
                            "\t    by the text: " + TOLD + "\n"),
              std::string::npos)
        << page.out;
    EXPECT_NE(page.out.find("\t  text read as " + TOLD + "\n\t  record 1 of 6\n"
                            "\t    NAME       : \u0418\u0432\u0430\u043D\u043E\u0432 \u0421\u0435\u0440\u0433\u0435\u0439\n"),
              std::string::npos)
        << page.out;

    const RunResult json = run_program(tabcheck_path(), {"--json", "T"}, dir());
    // The raw byte is still reported as 3, but it names nothing, so the page is read by the text.
    EXPECT_NE(json.out.find("\"code_page\":{\"byte_29\":3,\"byte_29_names\":null,\"code_page_file_names\":null,"
                            "\"told\":{\"certainty\":\"certain\",\"pages\":[\"cp866\"],\"letters\":73,\"text\":\"" +
                                TOLD + "\"},\"read_as\":\"cp866\",\"read_by\":\"text\"}"),
              std::string::npos)
        << json.out;

    // The plan must replace the noise as it would a zero: the mark comes from the text, whatever
    // byte 29 held.
    const RunResult rescue = run_program(tabrescue_path(), {"-n", "T"}, dir());
    EXPECT_EQ(rescue.status, 1);
    EXPECT_NE(rescue.out.find("\t  at 29: 03 -> 65\n\t\tlanguage driver 0x03 -> 0x65: the first 32 bytes are lost; its\n"
                              "\t\ttext reads as cp866, told from 73 letters for certain: a guess\n"
                              "\t\tfrom the text, which nothing else names\n"),
              std::string::npos)
        << rescue.out;
}

TEST_F(CodePage, ALostIntroWhoseTextTellsNoPageSaysSo)
{
    // Two letters, FC and F6, against the six of the test where the likeliest page is written: the
    // same three pages remain, but this is too little to put a mark in the table.
    write("T.DBF", zero_intro(names_table(0x00, {"M\xFCller", "K\xF6ln"})));

    const RunResult run = run_program(tabrescue_path(), {"-n", "T"}, dir());

    EXPECT_EQ(run.status, 1);
    // No byte to change, but the plan says the page is lost and how to set it.
    EXPECT_NE(run.out.find("\t  language driver 0x00 stays: the first 32 bytes are lost, and the code\n"
                           "\t\tpage with it: the text tells no page for certain (cp1252, cp1254\n"
                           "\t\tor cp1250, told from 2 letters: likely, not certain); tabrescue\n"
                           "\t\t--code-page PAGE T.DBF sets it\n"),
              std::string::npos)
        << run.out;
}

}  // namespace
}  // namespace tabkit::test
