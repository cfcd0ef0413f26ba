// tabcheck --show: the first and the last records decoded by the field list,
// one "NAME: value" line per field, on every kind of table; the rest of the
// page as without it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "run_program.h"
#include "shop_fixture.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

// Runs tabcheck on tables built in memory and compares its output, byte for byte, with text the
// helpers compose. The parameterized test runs the program twice on the same files, once plain and
// once with the row's options, and expects the second page to be the first with one part inserted.
// A row therefore holds just that part, and the rest of the page comes from the plain run. The
// files must be written before the first run, as both runs find the table by name in the scratch
// directory. The last test covers counts that are refused and a word after a bare --show that is
// taken as the table.
class RecordShow : public ScratchTest {};

// Repeats a string rather than a char because a character in UTF-8 or in a double-byte page takes
// several bytes, which the fill constructor of std::string cannot repeat.
std::string repeated(const std::string& text, std::size_t times)
{
    std::string all;
    for (std::size_t i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// "record N of M" and the fields' lines.
std::string record_block(const std::string& head, const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string block = "\t  " + head + "\n";
    for (const auto& [name, value] : values) {
        std::string padded = name;
        // The maximum keeps resize from cutting a name longer than 11; shorter ones are filled, so
        // NAME gets seven blanks before its colon.
        padded.resize(std::max<std::size_t>(padded.size(), 11), ' ');
        block += "\t    " + padded + ": " + value + "\n";
    }
    return block;
}

// Indexed by record number from 0 with no range check, so a record asked of shop_shown must stay
// below 12.
const char* const ITEMS[] = {"Apples", "Pears",  "Plums",  "Cherries", "Figs",   "Dates",
                             "Grapes", "Lemons", "Limes",  "Melons",   "Olives", "Quinces"};

// Record k (from 0) of the shop table as --show shows it.
std::string shop_shown(std::size_t k)
{
    char price[64];
    // The price rises by 1.25 a record: k = 0 gives 1.25 and k = 11 gives 15.00. Two decimals are
    // forced, as the table holds them so.
    std::snprintf(price, sizeof price, "%.2f", 1.25 * static_cast<double>(k + 1));
    char bought[64];
    std::snprintf(bought, sizeof bought, "2024-01-%02u", static_cast<unsigned>(k + 1));
    std::string head = "record ";
    head.append(std::to_string(k + 1)).append(" of 12");
    std::string code = "K";
    code.append(std::to_string(100 + k));
    // For k = 10 this gives record 11 of 12 with PAID T, QTY 70 and CODE K110; the values follow
    // from k, so a record shown in the wrong place cannot match.
    return record_block(head,
                        {{"ITEM", ITEMS[k]},
                         {"PRICE", price},
                         {"BOUGHT", bought},
                         {"PAID", k % 2 == 0 ? "T" : "F"},
                         {"QTY", std::to_string(7 * k)},
                         {"CODE", code}});
}

// Takes indexes from 0 while the text counts from 1: {0, 11} gives records 1 and 12. The newline
// in front is the blank line that parts the records from the walk above them.
std::string shop_records_shown(const std::vector<std::size_t>& records)
{
    std::string part = "\n\tRecords ....\n";
    for (const std::size_t k : records) {
        part += shop_shown(k);
    }
    return part;
}

// Record 1 with control bytes in its name and a letter in its price, record 2 deleted.
Bytes shop_with_marks()
{
    // The literal is split because a hex escape takes in every hex digit that follows, and the e
    // would become part of \x1B. The six bytes cover Apples exactly; the 1 steps over the record's
    // deletion mark.
    Bytes table = with_bytes(shop_table(), SHOP_HEADER + 1, bytes_of("Ap\x01\x1B" "es"));
    // The price starts at 13, after the mark and 12 bytes of ITEM. Its bytes are four blanks and
    // 1.25, so offset 3 is the last blank and the field reads as three blanks and x1.25.
    table = with_byte(table, SHOP_HEADER + 13 + 3, 'x');
    // One record length past the header is the first byte of record 2, its deletion mark.
    return with_byte(table, SHOP_HEADER + SHOP_RECORD, '*');
}

// One text field of 70 bytes and these records, byte 29 the language driver.
Bytes text_table(std::uint8_t language_driver, const std::vector<std::string>& values)
{
    Bytes records;
    // Taken by value, so that padding to the field's width leaves the caller's list alone. With
    // the blank in front, the mark of a record not deleted, each record is 71 bytes.
    for (std::string value : values) {
        value.resize(70, ' ');
        records = records + bytes_of(" " + value);
    }
    return with_byte(table3({slot3("NAME", 'C', 70)}, records, static_cast<std::uint32_t>(values.size())), 29,
                     language_driver);
}

// The last two members have defaults so that most rows can end at the records; a row with a code
// page file but no memo puts {} in the memo's place.
struct Shown {
    const char* label;
    Bytes table;
    std::vector<std::string> options;
    std::string records;  // the part --show adds
    Bytes memo = {};      // T.DBT beside it, where not empty
    std::string code_page_file = {};  // T.cpg beside it, where not empty
};

class RecordShowKinds : public RecordShow, public ::testing::WithParamInterface<Shown> {};

TEST_P(RecordShowKinds, ShowsTheFirstAndLastRecords)
{
    const Shown& c = GetParam();
    write("T.DBF", c.table);
    if (!c.memo.empty()) {
        write("T.DBT", c.memo);
    }
    if (!c.code_page_file.empty()) {
        write("T.cpg", bytes_of(c.code_page_file));
    }
    // The plain run is the baseline: status and errors are compared with it, not with fixed
    // values, so damaged tables can be rows too.
    const RunResult plain = run_program(tabcheck_path(), {"T"}, dir());
    // The options go before the table name, as a row may end in a count apart from its --show, and
    // that count must directly follow it.
    std::vector<std::string> arguments = c.options;
    arguments.push_back("T");
    const RunResult shown = run_program(tabcheck_path(), arguments, dir());

    EXPECT_EQ(shown.status, plain.status);
    EXPECT_EQ(shown.err, plain.err);
    // The records' part goes behind the walk of the records, before the findings.
    const auto walk = plain.out.find("\tWalking records ....\n");
    ASSERT_NE(walk, std::string::npos) << plain.out;
    // Points at the second newline of the pair, so the walk's last line keeps its own. The
    // inserted part opens with a newline and ends its last line, and the newline left over is the
    // blank line before what follows. With an empty part, as for --show=0, the page must equal the
    // plain one.
    const auto at = plain.out.find("\n\n", walk) + 1;
    EXPECT_EQ(shown.out, plain.out.substr(0, at) + c.records + plain.out.substr(at));
    // Showing records must leave the table's bytes as they were.
    EXPECT_BYTES_EQ(read("T.DBF"), c.table);
}

// A bare --show means three from each end, and where the ends overlap a record appears once:
// --show=20 gives all 12. In the marks row the last two records come from shop_shown, since only
// the first two were altered. A long value is cut to 55 columns, dots included: 52 characters of
// one column plus 3, or 26 of two columns plus 3.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RecordShowKinds,
    ::testing::Values(
        Shown{"people_default", people_table(), {"--show"},
              "\n\tRecords ....\n" +
                  record_block("record 1 of 2", {{"NAME", "Alice"}, {"AGE", "30"}, {"BORN", "1990-01-01"}}) +
                  record_block("record 2 of 2", {{"NAME", "Bob"}, {"AGE", "41"}, {"BORN", "1983-05-15"}})},
        Shown{"shop_three_from_each_end", shop_table(), {"--show"}, shop_records_shown({0, 1, 2, 9, 10, 11})},
        Shown{"shop_two", shop_table(), {"--show=2"}, shop_records_shown({0, 1, 10, 11})},
        Shown{"shop_count_apart", shop_table(), {"--show", "1"}, shop_records_shown({0, 11})},
        Shown{"shop_more_than_there", shop_table(), {"--show=20"},
              shop_records_shown({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
        Shown{"shop_none", shop_table(), {"--show=0"}, ""},
        Shown{"marks", shop_with_marks(), {"--show=2"},
              "\n\tRecords ....\n" +
                  record_block("record 1 of 12", {{"ITEM", "Ap\\x01\\x1Bes"},
                                                  {"PRICE", "   x1.25 [not a number]"},
                                                  {"BOUGHT", "2024-01-01"},
                                                  {"PAID", "T"},
                                                  {"QTY", "0"},
                                                  {"CODE", "K100"}}) +
                  record_block("record 2 of 12, deleted", {{"ITEM", "Pears"},
                                                           {"PRICE", "2.50"},
                                                           {"BOUGHT", "2024-01-02"},
                                                           {"PAID", "F"},
                                                           {"QTY", "7"},
                                                           {"CODE", "K101"}}) +
                  shop_shown(10) + shop_shown(11)},
        Shown{"shop_lost_start", shop_with_lost_start(), {"--show=1"},
              "\n\tRecords ....\n" +
                  record_block("record 1 of 12",
                               {{"(lost)", "Apples          1.2520240101"}, {"PAID", "T"}, {"QTY", "0"}, {"CODE", "K100"}}) +
                  record_block("record 12 of 12", {{"(lost)", "Quinces        15.0020240112"},
                                                   {"PAID", "F"},
                                                   {"QTY", "77"},
                                                   {"CODE", "K111"}})},
        Shown{"foxpro", foxpro_table(), {"--show"},
              "\n\tRecords ....\n" +
                  record_block("record 1 of 2", {{"NAME", "Alice"}, {"AGE", "30"}, {"BORN", "1990-01-01"}}) +
                  record_block("record 2 of 2", {{"NAME", "Bob"}, {"AGE", "41"}, {"BORN", "1983-05-15"}})},
        Shown{"dbase_ii", ii_table(), {"--show=1"},
              "\n\tRecords ....\n" + record_block("record 1 of 9", {{"NAME", "Item00"}, {"PRICE", "1234.50"}}) +
                  record_block("record 9 of 9", {{"NAME", "Item08"}, {"PRICE", "1234.50"}})},
        Shown{"memo", memo_table(0x83), {"--show"},
              "\n\tRecords ....\n" + record_block("record 1 of 2", {{"NAME", "Ada"}, {"NOTE", "1"}}) +
                  record_block("record 2 of 2", {{"NAME", "Bob"}, {"NOTE", "2"}}),
              dbt_iii()},
        // Text in the code page the language driver names, as UTF-8; where none
        // is named, bytes that are UTF-8 as they are and the others as \xHH.
        Shown{"code_page_1252", text_table(0x03, {"Caf\xE9 cr\xE8me", "\x80uro, \x81 none"}), {"--show"},
              "\n\tRecords ....\n" + record_block("record 1 of 2", {{"NAME", "Caf\u00E9 cr\u00E8me"}}) +
                  record_block("record 2 of 2", {{"NAME", "\u20ACuro, \\x81 none"}})},
        Shown{"code_page_866", text_table(0x65, {"\x8C\xA8\xE0 \xB0\xDB"}), {"--show"},
              "\n\tRecords ....\n" + record_block("record 1 of 1", {{"NAME", "\u041C\u0438\u0440 \u2591\u2588"}})},
        Shown{"no_code_page", text_table(0x00, {"Caf\xE9", "Gr\xC3\xBC\xC3\x9F" "e \xC2\x85"}), {"--show"},
              "\n\tRecords ....\n" + record_block("record 1 of 2", {{"NAME", "Caf\\xE9"}}) +
                  record_block("record 2 of 2", {{"NAME", "Gr\u00FC\u00DFe \\xC2\\x85"}})},
        // Where nothing names a page, the one the text tells, saying so.
        Shown{"told_code_page",
              text_table(0x00, {"\x8C\xAE\xE1\xAA\xA2\xA0", "\x91\xA0\xAD\xAA\xE2-\x8F\xA5\xE2\xA5\xE0\xA1\xE3\xE0\xA3",
                                "\x8D\xAE\xA2\xAE\xE1\xA8\xA1\xA8\xE0\xE1\xAA"}),
              {"--show=1"},
              "\n\tRecords ....\n\t  text read as cp866, told from 31 letters: certain\n" +
                  record_block("record 1 of 3", {{"NAME", "\u041C\u043E\u0441\u043A\u0432\u0430"}}) +
                  record_block("record 3 of 3",
                               {{"NAME", "\u041D\u043E\u0432\u043E\u0441\u0438\u0431\u0438\u0440\u0441\u043A"}})},
        Shown{"code_page_file", text_table(0x00, {"\xCC\xE8\xF0"}), {"--show"},
              "\n\tRecords ....\n" + record_block("record 1 of 1", {{"NAME", "\u041C\u0438\u0440"}}), {}, "1251\n"},
        Shown{"language_driver_before_code_page_file", text_table(0x03, {"\xCC\xE8\xF0"}), {"--show"},
              "\n\tRecords ....\n" + record_block("record 1 of 1", {{"NAME", "\u00CC\u00E8\u00F0"}}), {}, "1251\n"},
        // The double-byte pages: a pair of bytes a character, a half-width katakana a byte.
        Shown{"code_page_932", text_table(0x7B, {"\x93\x8C\x8B\x9E \xB6\xC0\xB6\xC5"}), {"--show"},
              "\n\tRecords ....\n" +
                  record_block("record 1 of 1", {{"NAME", "\u6771\u4EAC \uFF76\uFF80\uFF76\uFF85"}})},
        Shown{"told_double_byte",
              text_table(0x00, {"\xBB\x4F\xA5\x5F\xA5\xAB\x20\xA5\x78\xA4\xA4",
                                "\xB0\xAA\xB6\xAF\xA5\xAB\x20\xB7\x73\xA6\xCB"}),
              {"--show"},
              "\n\tRecords ....\n\t  text read as cp950, told from 10 characters: certain\n" +
                  record_block("record 1 of 2", {{"NAME", "\u81FA\u5317\u5E02 \u53F0\u4E2D"}}) +
                  record_block("record 2 of 2", {{"NAME", "\u9AD8\u96C4\u5E02 \u65B0\u7AF9"}})},
        // Cut to fit by characters, not by bytes; a wide one takes two columns.
        Shown{"cut_by_characters", text_table(0x03, {std::string(70, '\xE9')}), {"--show"},
              "\n\tRecords ....\n" + record_block("record 1 of 1", {{"NAME", repeated("\u00E9", 52) + "..."}})},
        Shown{"cut_by_columns", text_table(0x7A, {repeated("\xB1\xB1", 35)}), {"--show"},
              "\n\tRecords ....\n" + record_block("record 1 of 1", {{"NAME", repeated("\u5317", 26) + "..."}})},
        Shown{"empty", table3(people_slots(), {}, 0), {"--show"},
              "\n\tRecords ....\n\t  none to show: the table holds no record\n"},
        Shown{"nothing_lines_up", shop_with_header_overwritten(), {"--show"},
              "\n\tRecords ....\n\t  none to show: the records line up at no layout for certain\n"}),
    LabelName{});

// A valid table is there, so the refusal rests on the option alone. The ten-digit count is refused
// although --show=20 is accepted on 12 records: more than the table holds is no error in itself.
TEST_F(RecordShow, ACountThatIsNoNumberIsAUsageError)
{
    write("T.DBF", shop_table());
    for (const std::string option : {"--show=x", "--show=", "--show=-1", "--show=1234567890"}) {
        SCOPED_TRACE(option);
        const RunResult run = run_program(tabcheck_path(), {option, "T"}, dir());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // The message repeats the option whole, with --show= in front, even where nothing follows
        // the equals sign.
        EXPECT_EQ(run.err, CHECK_BANNER + "Not a count of records -> " + option + "\n" + CHECK_USAGE);
    }
    // A word after --show that is not digits alone is the table.
    const RunResult run = run_program(tabcheck_path(), {"--show", "T"}, dir());
    // The explicit count is the reference: equal pages show that T was not taken as the count and
    // that the default is three.
    const RunResult three = run_program(tabcheck_path(), {"--show=3", "T"}, dir());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, CHECK_BANNER);
    EXPECT_EQ(run.out, three.out);
    // Without this check the two pages could agree by both leaving the records out.
    EXPECT_NE(three.out.find(shop_records_shown({0, 1, 2, 9, 10, 11})), std::string::npos) << three.out;
}

}  // namespace
}  // namespace tabkit::test
