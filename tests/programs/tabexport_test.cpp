// tabexport end to end: the three formats byte for byte, values that do not
// read as their type, deleted records, a damaged table's whole records with
// its rejects, and the refusals and failures with their exact texts.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_program.h"
#include "shop_fixture.h"
#include "table_fixture.h"

namespace tabkit::test {
namespace {

// Runs the tabexport program on tables built in memory and compares exit status, both output
// streams and the files it leaves with texts spelled out here. Most refusals and format variants
// are rows of one parameterised test, all fed by the same odd table. The expected texts for that
// table come partly from literals and partly from small row generators, so a change to the table's
// records must be carried into each of them. The remaining tests build their own tables or need
// special run conditions, and read SQLite results back through the sqlite3 command. BANNER opens
// the expected standard error of the runs, whatever their outcome.
const std::string BANNER =
    "tabexport (tabkit) 1.0.0\n-- Exports dBASE II/III/IV tables to CSV, JSON Lines and SQLite\n";

// NAME C 10, QTY N 6 2, BORN D, OK L, code page 1252: sixteen plain records,
// and behind the third six that hold what readers stumble on: "**", "0   .",
// NULs in a number, 20241399, a quote and a comma, a deleted record, an
// 8-bit letter, blanks everywhere.
Bytes odd_table()
{
    // Each record is 26 bytes: the deletion flag, then 10 + 6 + 8 + 1 for the fields. The loop's
    // format and each odd record must come to exactly that, or every later record shifts.
    std::vector<std::string> records;
    for (int k = 1; k <= 16; ++k) {
        char text[40];
        // For k = 1 this gives " Fig 1     " + "  0.25" + "20240202" + "F". The day is k + 1, so k
        // = 16 ends at 17 February and stays a valid date.
        std::snprintf(text, sizeof text, " Fig %-6d%6.2f202402%02dF", k, k / 4.0, k + 1);
        records.emplace_back(text, 26);
    }
    // The NULs of the third entry are added as a counted string, because a std::string built from
    // a plain literal would stop at the first of them.
    const std::vector<std::string> odd{
        std::string(" Pears     **    20240229F"),
        std::string(" Plums     0   . 20241399?"),
        std::string(" Say \"hi\", ") + std::string(6, '\0') + "         ",
        std::string("*Gone        9.0020240301T"),
        std::string(" Caf\xE9        -.5019991231y"),
        std::string(17, ' ') + "00000000n",
    };
    // Inserted after three plain records, the six odd ones become records 4 to 9, with the deleted
    // one as record 7. Plain record k from 4 on therefore has number k + 6, and the table holds 22
    // records, of which 21 are exported by default.
    records.insert(records.begin() + 3, odd.begin(), odd.end());
    Bytes all;
    for (const std::string& r : records) {
        all = all + Bytes(r.begin(), r.end());
    }
    Bytes table = table3({slot3("NAME", 'C', 10), slot3("QTY", 'N', 6, 2), slot3("BORN", 'D', 8), slot3("OK", 'L', 1)},
                         all, static_cast<std::uint32_t>(records.size()));
    // The expected texts hold the letter 0xE9 as the UTF-8 bytes C3 A9, which depends on this code
    // page mark being read from the header.
    table[29] = 0x03;  // code page 1252
    return table;
}

// Expected CSV rows for the plain records behind the odd ones. The record number is k + 6, so the
// rows are right only for a start of 4 or more: k = 4 gives "10,Fig 4,1.00,2024-02-05,false". The
// row ending is passed in so that the same generator serves both LF and CRLF output.
std::string plain_rows(int from, const char* end, bool deleted_column)
{
    std::string rows;
    for (int k = from; k <= 16; ++k) {
        char text[80];
        std::snprintf(text, sizeof text, "%d%s,Fig %d,%.2f,2024-02-%02d,false%s", k + 6, deleted_column ? ",false" : "",
                      k, k / 4.0, k + 1, end);
        rows += text;
    }
    return rows;
}

// Number 7 is missing because the deleted record is left out while the others keep the number of
// their place in the table. Values that do not read, blanks, the zero date and the "?" logical all
// become empty cells, and the stored "-.50" comes out as -0.50.
const std::string ODD_CSV = "_record,NAME,QTY,BORN,OK\n"
                            "1,Fig 1,0.25,2024-02-02,false\n"
                            "2,Fig 2,0.50,2024-02-03,false\n"
                            "3,Fig 3,0.75,2024-02-04,false\n"
                            "4,Pears,,2024-02-29,false\n"
                            "5,Plums,,,\n"
                            "6,\"Say \"\"hi\"\",\",,,\n"
                            "8,Caf\xC3\xA9,-0.50,1999-12-31,true\n"
                            "9,,,,false\n" +
                            plain_rows(4, "\n", false);

// Values are quoted at their full field width, blanks included, with NULs as \x00. Only four are
// listed: blank fields, the date 00000000 in record 9 and the "?" in record 5 become null without
// counting as problems.
const std::string ODD_PROBLEMS = "record 4, field QTY (N): \"**    \"\n"
                                 "record 5, field QTY (N): \"0   . \"\n"
                                 "record 5, field BORN (D): \"20241399\"\n"
                                 "record 6, field QTY (N): \"\\x00\\x00\\x00\\x00\\x00\\x00\"\n";

// Stops at the colon because the ending depends on the run: with --problems it names the file that
// lists the values, without it the text points to that option. Each case appends its own ending.
const std::string ODD_WARNING = "WARNING - 4 values that do not read as their type exported as null: ";

// One run and everything it must leave behind. In these tests status 0 stands for a full export, 1
// for one where values became null or damaged records were left out, and 2 for a refusal or
// failure.
struct ExportCase {
    std::string label;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
    std::map<std::string, std::string> files;  // every file in the folder behind the run but ODD.DBF
};

class TabexportCases : public ScratchTest, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(TabexportCases, WritesExactly)
{
    const ExportCase& c = GetParam();
    write("ODD.DBF", odd_table());
    // The label steers the test here: a case with "existing" in its label finds odd.csv already in
    // place, holding the same bytes it is expected to hold after the run. Renaming such a case
    // changes what it tests.
    if (c.files.count("odd.csv") != 0 && c.label.find("existing") != std::string::npos) {
        write("odd.csv", bytes_of(c.files.at("odd.csv")));
    }
    const RunResult r = run_program(tabexport_path(), c.arguments, dir());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    std::map<std::string, Bytes> found;
    // Everything in the folder is collected, not just the expected names, so a stray or
    // half-written file fails the case as surely as a missing one.
    for (const auto& entry : std::filesystem::directory_iterator(dir())) {
        const std::string name = entry.path().filename().string();
        if (name != "ODD.DBF") {
            found[name] = read(name);
        }
    }
    std::map<std::string, Bytes> expected;
    for (const auto& [name, text] : c.files) {
        expected[name] = bytes_of(text);
    }
    EXPECT_FILES_EQ(found, expected);
    // The source table must come through every run unchanged, which matters most for the case that
    // names ODD.DBF as its own output together with --force.
    EXPECT_BYTES_EQ(read("ODD.DBF"), odd_table());
}

std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty: it would be found at every
    // position and the loop would not end.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Records 1 to 9 only; the cases append jsonl_plain_rows() for the rest. Numbers stay unquoted and
// keep their two decimals, as in 0.50, and a blank name is null rather than an empty string.
const std::string ODD_JSONL =
    "{\"_record\":1,\"NAME\":\"Fig 1\",\"QTY\":0.25,\"BORN\":\"2024-02-02\",\"OK\":false}\n"
    "{\"_record\":2,\"NAME\":\"Fig 2\",\"QTY\":0.50,\"BORN\":\"2024-02-03\",\"OK\":false}\n"
    "{\"_record\":3,\"NAME\":\"Fig 3\",\"QTY\":0.75,\"BORN\":\"2024-02-04\",\"OK\":false}\n"
    "{\"_record\":4,\"NAME\":\"Pears\",\"QTY\":null,\"BORN\":\"2024-02-29\",\"OK\":false}\n"
    "{\"_record\":5,\"NAME\":\"Plums\",\"QTY\":null,\"BORN\":null,\"OK\":null}\n"
    "{\"_record\":6,\"NAME\":\"Say \\\"hi\\\",\",\"QTY\":null,\"BORN\":null,\"OK\":null}\n"
    "{\"_record\":8,\"NAME\":\"Caf\xC3\xA9\",\"QTY\":-0.50,\"BORN\":\"1999-12-31\",\"OK\":true}\n"
    "{\"_record\":9,\"NAME\":null,\"QTY\":null,\"BORN\":null,\"OK\":false}\n";

// The JSON Lines counterpart of plain_rows for records 10 to 22, with the same shift of six
// between k and the record number.
std::string jsonl_plain_rows()
{
    std::string rows;
    for (int k = 4; k <= 16; ++k) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "{\"_record\":%d,\"NAME\":\"Fig %d\",\"QTY\":%.2f,\"BORN\":\"2024-02-%02d\",\"OK\":false}\n",
                      k + 6, k, k / 4.0, k + 1);
        rows += text;
    }
    return rows;
}

// With --deleted, record 7 appears and a _deleted column follows the record number, so all 22
// records are exported. Each line, the heading included, ends in CR LF.
const std::string ODD_DELETED_CRLF =
    "_record,_deleted,NAME,QTY,BORN,OK\r\n"
    "1,false,Fig 1,0.25,2024-02-02,false\r\n"
    "2,false,Fig 2,0.50,2024-02-03,false\r\n"
    "3,false,Fig 3,0.75,2024-02-04,false\r\n"
    "4,false,Pears,,2024-02-29,false\r\n"
    "5,false,Plums,,,\r\n"
    "6,false,\"Say \"\"hi\"\",\",,,\r\n"
    "7,true,Gone,9.00,2024-03-01,true\r\n"
    "8,false,Caf\xC3\xA9,-0.50,1999-12-31,true\r\n"
    "9,false,,,,false\r\n" +
    plain_rows(4, "\r\n", true);

// ODD_CSV with every NAME its ten bytes long.
std::string keep_blanks_csv()
{
    std::string csv = ODD_CSV;
    for (int k = 1; k <= 16; ++k) {
        const std::string name = "Fig " + std::to_string(k);
        // The commas on both sides keep "Fig 1" from matching inside "Fig 10". "Fig 16" is six
        // characters long and gets four blanks.
        csv = replace_all(csv, "," + name + ",", "," + name + std::string(10 - name.size(), ' ') + ",");
    }
    csv = replace_all(csv, ",Pears,", ",Pears     ,");
    csv = replace_all(csv, ",Plums,", ",Plums     ,");
    // This value is nine characters long, so one blank is added, inside the closing quote.
    csv = replace_all(csv, "\"Say \"\"hi\"\",\"", "\"Say \"\"hi\"\", \"");
    // The blanks are counted in the table's one-byte characters: four letters and six blanks make
    // ten, although the accented letter takes two bytes in UTF-8.
    csv = replace_all(csv, "Caf\xC3\xA9,", "Caf\xC3\xA9      ,");
    // The all-blank name of record 9 is kept as ten blanks instead of an empty cell, while its
    // blank number stays empty. The leading newline ties the match to the start of a row.
    return replace_all(csv, "\n9,,", "\n9,          ,");
}

// Follows the message when the command line itself is wrong, such as an unknown format or a name
// too many. Refusals over files, such as an output that exists or a table that is missing, come
// without it.
const std::string USAGE = "Usage:  tabexport TABLE OUT\n"
                          "        tabexport -d FOLDER [--format csv|jsonl|sqlite] TABLE|FOLDER ...\n"
                          "        tabexport --help for every option\n";

// With "-" as output the data takes standard output and the summary line moves to standard error,
// ahead of the warning; with a file the summary is on standard output. "ODD" finds ODD.DBF, and
// the format is taken from the output's extension in either case of letters, as ODD.CSV shows.
// Without --format, "-" means CSV.
INSTANTIATE_TEST_SUITE_P(
    Tabexport, TabexportCases,
    ::testing::Values(
        ExportCase{"csv_with_problems_listed", {"ODD", "odd.csv", "--problems", "odd.problems"}, 1,
                   "ODD.DBF -> odd.csv: 21 records exported, 1 deleted left out\n",
                   BANNER + ODD_WARNING + "listed in\n          odd.problems\n",
                   {{"odd.csv", ODD_CSV}, {"odd.problems", ODD_PROBLEMS}}},
        ExportCase{"jsonl_to_standard_output", {"--format", "jsonl", "ODD", "-"}, 1, ODD_JSONL + jsonl_plain_rows(),
                   BANNER + "ODD.DBF -> standard output: 21 records exported, 1 deleted left out\n" + ODD_WARNING +
                       "--problems\n          FILE lists them\n",
                   {}},
        ExportCase{"deleted_and_crlf",
                   {"--deleted", "--crlf", "ODD.DBF", "ODD.CSV"},
                   1,
                   "ODD.DBF -> ODD.CSV: 22 records exported\n",
                   BANNER + ODD_WARNING + "--problems\n          FILE lists them\n",
                   {{"ODD.CSV", ODD_DELETED_CRLF}}},
        ExportCase{"keep_blanks", {"--keep-blanks", "ODD", "-"}, 1, keep_blanks_csv(),
                   BANNER + "ODD.DBF -> standard output: 21 records exported, 1 deleted left out\n" + ODD_WARNING +
                       "--problems\n          FILE lists them\n",
                   {}},
        ExportCase{"existing_output_refused", {"ODD", "odd.csv"}, 2, "",
                   BANNER + "Unable to export into a file that is there (--force replaces it) -> odd.csv\n",
                   {{"odd.csv", "kept as it was\n"}}},
        ExportCase{"existing_output_replaced_with_force", {"ODD", "odd.csv", "--force"}, 1,
                   "ODD.DBF -> odd.csv: 21 records exported, 1 deleted left out\n",
                   BANNER + ODD_WARNING + "--problems\n          FILE lists them\n",
                   {{"odd.csv", ODD_CSV}}},
        ExportCase{"format_not_told",
                   {"ODD", "odd.txt"},
                   2,
                   "",
                   BANNER + "Unable to tell the format from the name (--format tells it) -> odd.txt\n" + USAGE,
                   {}},
        ExportCase{"format_unknown",
                   {"--format=xml", "ODD", "-"},
                   2,
                   "",
                   BANNER + "Not a format (csv, jsonl or sqlite) -> xml\n" + USAGE,
                   {}},
        ExportCase{"sqlite_to_standard_output",
                   {"ODD", "-", "--format", "sqlite"},
                   2,
                   "",
                   BANNER + "An SQLite database is a file, not standard output -> -\n" + USAGE,
                   {}},
        ExportCase{
            "a_name_too_many", {"ODD", "a.csv", "b.csv"}, 2, "", BANNER + "Too many names -> b.csv\n" + USAGE, {}},
        ExportCase{"no_table",
                   {"MISSING", "m.csv"},
                   2,
                   "",
                   BANNER + "Unable to open -> MISSING.DBF\n  No such file or directory\n",
                   {}},
        ExportCase{"output_over_the_table",
                   {"--force", "--format", "csv", "ODD", "ODD.DBF"},
                   2,
                   "",
                   BANNER + "Unable to export into the table or its memo file -> ODD.DBF\n",
                   {}},
        ExportCase{"rejects_with_many",
                   {"-d", ".", "--rejects", "r", "ODD"},
                   2,
                   "",
                   BANNER + "Rejects and problems files are for one table, not with -> -d\n" + USAGE,
                   {}}),
    LabelName());

// For tests that need other tables, special run options or a second program to check the result,
// which a row of ExportCase cannot express.
class Tabexport : public ScratchTest {};

// What the sqlite3 program reads back, every value with its storage class.
std::string sqlite_read(const std::string& database, const std::string& query)
{
    // The shell sees the database name in single quotes and the query in double quotes, so neither
    // may contain its own kind of quote. Standard error is merged in, so that a complaint from
    // sqlite3 shows up in the failed comparison.
    const std::string command = "sqlite3 -batch '" + database + "' \"" + query + "\" 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char block[4096];
    // If the pipe could not be opened the loop is skipped and the result is empty, which fails the
    // comparison in the calling test.
    for (std::size_t got; pipe != nullptr && (got = std::fread(block, 1, sizeof block, pipe)) > 0;) {
        text.append(block, got);
    }
    if (pipe != nullptr) {
        pclose(pipe);
    }
    return text;
}

TEST_F(Tabexport, SqliteTableTypedAndWhole)
{
    write("ODD.DBF", odd_table());
    const RunResult r = run_program(tabexport_path(), {"ODD", "odd.sqlite"}, dir());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ODD.DBF -> odd.sqlite: 21 records exported, 1 deleted left out\n");
    EXPECT_EQ(r.err, BANNER + ODD_WARNING + "--problems\n          FILE lists them\n");
    const std::string database = path("odd.sqlite").string();
    EXPECT_EQ(sqlite_read(database, ".schema"),
              "CREATE TABLE IF NOT EXISTS \"ODD\" (\"_record\" INTEGER, \"NAME\" TEXT, \"QTY\" NUMERIC, \"BORN\" TEXT, "
              "\"OK\" INTEGER);\n");
    // sqlite3 prints a null as nothing, just like an empty text, so typeof() and quote() are used
    // to show which it is. QTY reads 0.5 and not 0.50 because it is stored as a number, not as
    // text.
    EXPECT_EQ(sqlite_read(database, "SELECT _record, NAME, typeof(QTY), QTY, BORN, quote(OK) FROM ODD WHERE _record < 10"),
              "1|Fig 1|real|0.25|2024-02-02|0\n"
              "2|Fig 2|real|0.5|2024-02-03|0\n"
              "3|Fig 3|real|0.75|2024-02-04|0\n"
              "4|Pears|null||2024-02-29|0\n"
              "5|Plums|null|||NULL\n"
              "6|Say \"hi\",|null|||NULL\n"
              "8|Caf\xC3\xA9|real|-0.5|1999-12-31|1\n"
              "9||null|||0\n");
    // The record numbers 1 to 22 add up to 253; without the deleted record 7 that leaves 246 over
    // 21 rows.
    EXPECT_EQ(sqlite_read(database, "SELECT count(*), sum(_record) FROM ODD"), "21|246\n");
    EXPECT_FALSE(exists("odd.sqlite.part"));
}

// Control bytes in the names reach no terminal raw: shown as \xHH, as every program shows them.
TEST_F(Tabexport, NamesWithControlBytesAreShownVisibly)
{
    // Printed raw, ESC [2J would clear a terminal's screen, and the carriage return in the
    // output's name would send the cursor back to the start of the line.
    write("O\x1B[2J.DBF", odd_table());
    const RunResult r =
        run_program(tabexport_path(), {"O\x1B[2J.DBF", "o\rut.csv", "--problems", "p\x07.txt"}, dir());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "O\\x1B[2J.DBF -> o\\x0Dut.csv: 21 records exported, 1 deleted left out\n");
    EXPECT_EQ(r.err, BANNER + ODD_WARNING + "listed in\n          p\\x07.txt\n");
    // Only the messages are escaped: the files on disk carry the raw names exactly as given.
    EXPECT_BYTES_EQ(read("o\rut.csv"), bytes_of(ODD_CSV));
    EXPECT_BYTES_EQ(read("p\x07.txt"), bytes_of(ODD_PROBLEMS));
}

TEST_F(Tabexport, StandardOutputThatFailsIsFatal)
{
    write("ODD.DBF", odd_table());
    RunOptions full;
    // On Linux every write to /dev/full fails as if the disk were full. The expected text holds
    // neither summary nor warning, and the status is 2 rather than the 1 this table gives
    // otherwise.
    full.output_device = "/dev/full";
    const RunResult on_full = run_program(tabexport_path(), {"ODD", "-"}, dir(), full);
    EXPECT_EQ(on_full.status, 2);
    EXPECT_EQ(on_full.err, BANNER + "Unable to write to standard output\n");
    RunOptions closed;
    closed.close_output = true;
    const RunResult on_closed = run_program(tabexport_path(), {"--format", "jsonl", "ODD", "-"}, dir(), closed);
    EXPECT_EQ(on_closed.status, 2);
    EXPECT_EQ(on_closed.err, BANNER + "Unable to write to standard output\n");
}

TEST_F(Tabexport, FullDiskLeavesNoOutput)
{
    if (runs_windows_programs()) {
        GTEST_SKIP() << "file size limits are POSIX";
    }
    write("ODD.DBF", odd_table());
    RunOptions limited;
    // A limit of 100 bytes is below the size of the output in all three formats, so each run
    // breaks off while writing. The table is written by the test itself, outside the limit.
    limited.file_size_limit = 100;
    for (const char* out : {"odd.csv", "odd.jsonl", "odd.sqlite"}) {
        const RunResult r = run_program(tabexport_path(), {"ODD", out}, dir(), limited);
        EXPECT_EQ(r.status, 2) << out;
        EXPECT_EQ(r.out, "") << out;  // standard error is held to the limit too: its text is cut short
        EXPECT_FALSE(exists(out)) << out;
        // Neither the final name nor the .part name beside it may remain after the failure.
        EXPECT_FALSE(exists(std::string(out) + ".part")) << out;
    }
}

// The shop table with two bytes inserted in its fourth record: the fourth
// and the two bytes a stretch, and the whole records on either side of it
// left out with it, as the salvage leaves them, since the damage may reach
// into them unseen.
TEST_F(Tabexport, DamagedTableExportsItsWholeRecords)
{
    Bytes table = shop_table();
    // Twenty bytes into the fourth record, since three whole records lie between the header and
    // it. The insertion shifts everything behind it by two bytes.
    const std::size_t at = SHOP_HEADER + 3 * SHOP_RECORD + 20;
    table.insert(table.begin() + static_cast<long>(at), {'X', 'Y'});
    write("SHOP.DBF", table);
    const RunResult r = run_program(tabexport_path(), {"SHOP", "shop.csv", "--rejects", "shop.rejects"}, dir());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "SHOP.DBF -> shop.csv: 9 records exported, 3 left out: records 3 to 5\n");
    EXPECT_EQ(r.err, BANNER);
    std::string csv = "_record,ITEM,PRICE,BOUGHT,PAID,QTY,CODE\n";
    const char* items[] = {"Apples", "Pears", "Plums", "Cherries", "Figs", "Dates", "Grapes", "Lemons", "Limes",
                           "Melons", "Olives", "Quinces"};
    for (int k = 0; k < 12; ++k) {
        // k counts from 0, so 2 to 4 are records 3 to 5. The rows after the gap keep their
        // numbers: k = 5 gives "6,Dates,7.50,2024-01-06,false,35,K105".
        if (k >= 2 && k <= 4) {
            continue;
        }
        char line[120];
        std::snprintf(line, sizeof line, "%d,%s,%.2f,2024-01-%02d,%s,%d,K%d\n", k + 1, items[k], 1.25 * (k + 1), k + 1,
                      k % 2 == 0 ? "true" : "false", 7 * k, 100 + k);
        csv += line;
    }
    EXPECT_BYTES_EQ(read("shop.csv"), bytes_of(csv));
    // The stretch starts at the third record, behind two whole ones. Its 122 bytes are records 3
    // to 5, at 40 bytes each, plus the two inserted.
    const std::size_t start = SHOP_HEADER + 2 * SHOP_RECORD;
    const Bytes stretch(table.begin() + static_cast<long>(start), table.begin() + static_cast<long>(start + 122));
    // A reject is a heading line with offset, length and reason, then the raw bytes, then a
    // newline.
    EXPECT_BYTES_EQ(read("shop.rejects"),
                    bytes_of("at " + std::to_string(start) + ", 122 bytes: bytes that fit no record: 2 bytes inserted\n") +
                        stretch + bytes_of("\n"));
    // The salvage writes its rejects by the same code, to the byte.
    const RunResult salvage = run_program(tabrescue_path(), {"--salvage", "SAVED.DBF", "SHOP.DBF"}, dir());
    // The salvage ends with status 0 on the same damage for which the export gives 1.
    EXPECT_EQ(salvage.status, 0) << salvage.out << salvage.err;
    EXPECT_BYTES_EQ(read("SAVED.DBF.rejects"), read("shop.rejects"));
}

// A dBASE III table with a memo field: one memo there, one pointer past the
// memo file's end, one blank.
TEST_F(Tabexport, MemoTextsAndAPointerThatFindsNone)
{
    // Each record is 15 bytes: the flag, four for NAME and ten for the memo's block number,
    // aligned to the right.
    const Bytes records = bytes_of(" one          1") + bytes_of(" two          7") + bytes_of(" six " + std::string(10, ' '));
    Bytes table = table3({slot3("NAME", 'C', 4), slot3("NOTE", 'M', 10)}, records, 3);
    // In dBASE III, 0x83 as the first byte marks a table that has a memo file.
    table[0] = 0x83;
    write("MEMO.DBF", table);
    // Blocks are 512 bytes and block 0 is the header, so the text added behind it is block 1,
    // where the first record points.
    Bytes memo(512, 0);
    memo[0] = 2;  // the next free block
    memo = memo + bytes_of("a line\r\nand \"another\", with a comma\x1A\x1A");
    // Padded to two whole blocks. Block 7 would start at byte 3,584, well past the end.
    memo.resize(1024, 0);
    write("MEMO.DBT", memo);
    const RunResult r =
        run_program(tabexport_path(), {"MEMO", "-", "--format", "jsonl", "--problems", "memo.problems"}, dir());
    EXPECT_EQ(r.status, 1);
    // The two 0x1A bytes that close the memo are not part of the text, while its line break is
    // kept. A blank pointer is null without being a problem, so only record 2 is reported.
    EXPECT_EQ(r.out, "{\"_record\":1,\"NAME\":\"one\",\"NOTE\":\"a line\\r\\nand \\\"another\\\", with a comma\"}\n"
                     "{\"_record\":2,\"NAME\":\"two\",\"NOTE\":null}\n"
                     "{\"_record\":3,\"NAME\":\"six\",\"NOTE\":null}\n");
    // ODD_WARNING does not fit here: with a single value the wording is singular and the line
    // breaks in another place.
    EXPECT_EQ(r.err, BANNER + "MEMO.DBF -> standard output: 3 records exported\n" +
                         "WARNING - 1 value that does not read as its type exported as null: listed in\n"
                         "          memo.problems\n");
    EXPECT_BYTES_EQ(read("memo.problems"),
                    bytes_of("record 2, field NOTE (M): \"         7\": memo block 7: the block lies outside the memo "
                             "file\n"));
}

// The shop table's first 128 bytes zeroed: the intro and the descriptors of
// ITEM, PRICE and BOUGHT lost, rebuilt from the values as a rebuild does.
TEST_F(Tabexport, BehindALostStartTheRebuiltFields)
{
    write("SHOP.DBF", shop_with_lost_start());
    const RunResult r = run_program(tabexport_path(), {"SHOP", "-"}, dir());
    // Guessed fields bring a warning but not status 1, as every record is exported and no value is
    // turned to null.
    EXPECT_EQ(r.status, 0);
    std::string csv = "_record,LOST_1,LOST_2,LOST_3,PAID,QTY,CODE\n";
    const char* items[] = {"Apples", "Pears", "Plums", "Cherries", "Figs", "Dates", "Grapes", "Lemons", "Limes",
                           "Melons", "Olives", "Quinces"};
    for (int k = 0; k < 12; ++k) {
        char line[120];
        // These are the rows of an undamaged table: the guessed bounds and types must still give
        // prices with two decimals and dates in ISO form. Only the heading shows the loss.
        std::snprintf(line, sizeof line, "%d,%s,%.2f,2024-01-%02d,%s,%d,K%d\n", k + 1, items[k], 1.25 * (k + 1), k + 1,
                      k % 2 == 0 ? "true" : "false", 7 * k, 100 + k);
        csv += line;
    }
    EXPECT_EQ(r.out, csv);
    EXPECT_EQ(r.err, BANNER + "SHOP.DBF -> standard output: 12 records exported\n"
                              "WARNING - The first 3 fields are lost: exported as LOST_1 to LOST_3, names,\n"
                              "          types and bounds guessed from the values\n");
}

// Names alike in any case, and one like the export's own column: each a column of its own.
TEST_F(Tabexport, ColumnNamesMadeUnique)
{
    write("TWINS.DBF", table3({slot3("CODE", 'C', 2), slot3("code", 'C', 2), slot3("_RECORD", 'C', 2)},
                              bytes_of(" ab") + bytes_of("cd") + bytes_of("ef"), 1));
    const RunResult r = run_program(tabexport_path(), {"TWINS", "twins.sqlite"}, dir());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, BANNER);
    EXPECT_EQ(sqlite_read(path("twins.sqlite").string(), "SELECT * FROM TWINS"), "1|ab|cd|ef\n");
    // SQLite compares column names without regard to case, so CODE and code could not stand in one
    // table. The later name gets the suffix _2 and keeps its own spelling.
    EXPECT_EQ(sqlite_read(path("twins.sqlite").string(), ".schema"),
              "CREATE TABLE IF NOT EXISTS \"TWINS\" (\"_record\" INTEGER, \"CODE\" TEXT, \"code_2\" TEXT, "
              "\"_RECORD_2\" TEXT);\n");
}

// FIELDS one-byte text fields, F0001 on, and one record of them.
Bytes wide_table(int fields)
{
    std::vector<Bytes> slots;
    std::string record = " ";
    for (int k = 1; k <= fields; ++k) {
        char name[8];
        std::snprintf(name, sizeof name, "F%04d", k);
        slots.push_back(slot3(name, 'C', 1));
        // The letter follows from the field's number, so a shifted column shows: field 1 holds
        // "b", field 1999 "x" (1999 % 26 = 23) and field 2046 "s" (2046 % 26 = 18).
        record += static_cast<char>('a' + k % 26);
    }
    return table3(slots, bytes_of(record), 1);
}

// SQLite takes at most 2,000 columns: the record's number and 1,999 fields
// are exported; one more, a field or the deleted column, is refused before
// any file is made, and CSV takes them all.
TEST_F(Tabexport, SqliteRefusesMoreColumnsThanItTakes)
{
    // 1,999 fields and the record number make exactly 2,000 columns. In the dBASE III layout 2,046
    // fields take 32 + 2,046 x 32 + 1 = 65,505 bytes of header, and one more would exceed its
    // 16-bit length.
    write("W1999.DBF", wide_table(1999));
    write("W2046.DBF", wide_table(2046));
    const RunResult fits = run_program(tabexport_path(), {"W1999", "w1999.sqlite"}, dir());
    EXPECT_EQ(fits.status, 0);
    EXPECT_EQ(fits.out, "W1999.DBF -> w1999.sqlite: 1 record exported\n");
    EXPECT_EQ(fits.err, BANNER);
    EXPECT_EQ(sqlite_read(path("w1999.sqlite").string(), "SELECT _record, F0001, F1999 FROM W1999"), "1|b|x\n");
    const std::string refused = "Unable to export to SQLite, too many columns -> ";
    const std::string take_all = ", SQLite takes at most 2,000: CSV and JSON Lines take them all\n  (--format csv or jsonl)\n";
    // The first case goes over by its fields, 2,046 + 1. The second takes the table that just
    // fitted and goes over by the deleted column alone, 1,999 + 2.
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"W2046", "w2046.sqlite", "--problems", "w.problems", "--rejects", "w.rejects"},
         BANNER + refused + "W2046.DBF\n  2,047 columns" + take_all},
        {{"--deleted", "W1999", "deleted.sqlite"}, BANNER + refused + "W1999.DBF\n  2,001 columns" + take_all},
    };
    for (const auto& c : cases) {
        const RunResult r = run_program(tabexport_path(), c.arguments, dir());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir())) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is not defined, hence the sort. The list also shows that the refused run
    // created neither its problems nor its rejects file.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"W1999.DBF", "W2046.DBF", "w1999.sqlite"}));
    const RunResult csv = run_program(tabexport_path(), {"W2046", "-"}, dir());
    EXPECT_EQ(csv.status, 0);
    EXPECT_EQ(csv.out.substr(0, 20), "_record,F0001,F0002,");
    // The last three cells belong to fields 2044 to 2046, so no column was cut off at the end.
    EXPECT_EQ(csv.out.substr(csv.out.size() - 6), "q,r,s\n");
}

TEST_F(Tabexport, ManyTablesIntoAFolder)
{
    std::filesystem::create_directories(path("in/sub"));
    std::filesystem::create_directories(path("out"));
    write("in/ODD.DBF", odd_table());
    write("in/sub/shop.dbf", shop_table());
    // Passed over without a message, as the exact output below shows.
    write("in/notes.txt", bytes_of("no table"));
    const RunResult r = run_program(tabexport_path(), {"-d", "out", "--format", "jsonl", "in"}, dir());
    EXPECT_EQ(r.status, 1);
    // Tables in subfolders are found too, and so is the lower-case .dbf, but the outputs land side
    // by side in the one folder, named after the table alone. ODD's unreadable values set the
    // status for the whole run.
    EXPECT_EQ(r.out, "in/ODD.DBF -> out/ODD.jsonl: 21 records exported, 1 deleted left out\n"
                     "in/sub/shop.dbf -> out/shop.jsonl: 12 records exported\n");
    EXPECT_EQ(r.err, BANNER + ODD_WARNING + "--problems\n          FILE lists them\n");
    EXPECT_BYTES_EQ(read("out/ODD.jsonl"), bytes_of(ODD_JSONL + jsonl_plain_rows()));
    EXPECT_TRUE(exists("out/shop.jsonl"));
    // The same run again finds both outputs in place. Each is refused with its own line, so the
    // first refusal does not keep the second table from being looked at.
    const RunResult again = run_program(tabexport_path(), {"-d", "out", "--format", "jsonl", "in"}, dir());
    EXPECT_EQ(again.status, 2);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, BANNER + "Unable to export into a file that is there (--force replaces it) -> out/ODD.jsonl\n"
                                  "Unable to export into a file that is there (--force replaces it) -> out/shop.jsonl\n");
}

}  // namespace
}  // namespace tabkit::test
