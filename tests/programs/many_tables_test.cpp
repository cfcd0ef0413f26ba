// tabcheck and tabrescue over many tables: trees of a few tables each (sound,
// damaged, unreadable, no table, dBASE 7, nested folders, a link loop, names
// with blanks and leading dashes), the line for each, the closing line and
// the exit status; the JSON report field by field; tabrescue over a tree
// table by table, each as a run of its own would leave it, each undone again;
// a table that fails mid-run leaves the others rescued; the progress line.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "json_fields.h"
#include "program_pages.h"
#include "run_program.h"
#include "shop_fixture.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

namespace fs = std::filesystem;

// Lays out folder trees from lists of entries, runs tabcheck or tabrescue over them and compares
// the output, the exit status and the files left behind. Trees turns an Entry list into files,
// folders and links, and its files() takes a snapshot by path, so a test can compare the tree
// before and after a run. The rescue tests first record what a run on one table alone writes, and
// then expect the same bytes from the run over the tree. The remaining tests read tabcheck's JSON
// lines as flat keys, or the text drawn on a terminal.
enum class Make { file, folder, link, locked_folder, locked_file };

// `path` is relative to the scratch folder. `bytes` is used for the two file kinds and `target`
// for a link; the defaults let the other kinds leave them out.
struct Entry {
    Make make;
    std::string path;
    Bytes bytes = {};
    std::string target = {};  // of a link
};

// dBASE 7: a 68-byte intro and 48-byte descriptors, header size 117.
Bytes dbase7_table()
{
    // The sizes add up as 1 + 7 + 2 + 58 = 68 for the intro and 4 + 28 + 1 + 15 = 48 for the
    // descriptor; the terminator makes 117, the header size written at offset 8. No records
    // follow.
    return Bytes{0x04} + Bytes(7, 0) + Bytes{117, 0} + Bytes(58, 0) + bytes_of("NAME") + Bytes(28, 0) +
           bytes_of("C") + Bytes(15, 0) + Bytes{0x0D};
}

Bytes count_zero()
{
    // Byte 4 is the low byte of the stated record count. The table holds two records, so clearing
    // this one byte makes the count 0 while the records stay.
    return with_byte(people_table(), 4, 0);
}

// Cut inside its second record: count 1, 9 bytes of a partial record.
Bytes cut_in_a_record()
{
    // The header takes 129 bytes and a record 22: 160 - 129 - 22 = 9. The cut also removes the
    // end-of-file marker, so the rescue has to shorten the file to 151 and append a new one.
    return cut(people_table(), 160);
}

// Adds tree building and snapshots to the scratch folder; the fixtures for both programs derive
// from it.
class Trees : public ScratchTest {
protected:
    // Works in two passes, contents first and permissions last. Entries may come in any order,
    // except that a link must not stand before something that needs its path to be a folder.
    void lay_out(const std::vector<Entry>& entries)
    {
        for (const Entry& entry : entries) {
            const fs::path where = path(entry.path);
            // Parents are made on the way, so a list need not name the folders of its files.
            // Nothing happens where they exist already.
            fs::create_directories(where.parent_path());
            switch (entry.make) {
            case Make::file:
            case Make::locked_file: write(entry.path, entry.bytes); break;
            case Make::folder:
            // create_directories accepts a folder that is already there, which a locked folder is
            // when a file inside it was listed first.
            case Make::locked_folder: fs::create_directories(where); break;
            // The target is stored as given and is resolved from the link's own folder: ".." in
            // tree/sub leads back to tree and makes the loop.
            case Make::link: fs::create_symlink(entry.target, where); break;
            }
        }
        // Locked last, once what lies inside them is written.
        for (const Entry& entry : entries) {
            // Taking the permissions away any earlier would keep an ordinary user from writing the
            // files inside a locked folder.
            if (entry.make == Make::locked_file || entry.make == Make::locked_folder) {
                fs::permissions(path(entry.path), fs::perms::none);
            }
        }
    }

    // Every regular file under the scratch folder, by its path there.
    std::map<std::string, Bytes> files()
    {
        // The walk does not follow links to folders by default, so the link loop cannot trap it,
        // and it passes over folders it may not list.
        std::map<std::string, Bytes> found;
        for (auto it = fs::recursive_directory_iterator(dir(), fs::directory_options::skip_permission_denied);
             it != fs::recursive_directory_iterator(); ++it) {
            // is_regular_file() looks through a link at its target, so links need the second test;
            // otherwise a linked table would appear twice.
            if (it->is_regular_file() && !it->is_symlink()) {
                const std::string name = fs::relative(it->path(), dir()).string();
                // A file without the owner's read bit is left out instead of being read, so
                // comparing two snapshots says nothing about the contents of locked files.
                if ((fs::status(it->path()).permissions() & fs::perms::owner_read) != fs::perms::none) {
                    found[name] = read(name);
                }
            }
        }
        return found;
    }
};

// A tree of every kind of entry a walk meets.
const std::vector<Entry> MIXED_TREE{
    {Make::file, "tree/A.DBF", people_table()},
    {Make::file, "tree/B.dbf", count_zero()},
    {Make::file, "tree/C.Dbf", zero_intro(people_table())},
    {Make::file, "tree/with space.dbf", people_table()},
    {Make::file, "tree/-dash.dbf", cut_in_a_record()},
    {Make::file, "tree/sub/deeper/D.DBF", foxpro_table()},
    {Make::file, "tree/sub/M.DBF", memo_table(0x83)},
    {Make::file, "tree/sub/M.DBT", dbt_iii()},
    {Make::file, "tree/sub/II.DBF", ii_table()},
    {Make::file, "tree/seven.dbf", dbase7_table()},
    {Make::file, "tree/empty.dbf", {}},
    {Make::file, "tree/readme.txt", bytes_of("not a table\n")},
    {Make::file, "tree/folder.dbf/E.DBF", people_table()},
    {Make::link, "tree/sub/loop", {}, ".."},
    {Make::link, "tree/link.dbf", {}, "A.DBF"},
};

const std::string MIXED_LINES =
    "tree/-dash.dbf: not sound: record count wrong; rescue: tabrescue tree/-dash.dbf\n"
    "tree/A.DBF: sound\n"
    "tree/B.dbf: not sound: record count wrong; rescue: tabrescue tree/B.dbf\n"
    "tree/C.Dbf: not sound: first 32 bytes damaged; rescue: tabrescue tree/C.Dbf\n"
    "tree/empty.dbf: not a dBASE table: it is empty\n"
    "tree/folder.dbf/E.DBF: sound\n"
    "tree/seven.dbf: dBASE 7, not rescued here\n"
    "tree/sub/II.DBF: sound\n"
    "tree/sub/M.DBF: sound\n"
    "tree/sub/deeper/D.DBF: sound, with notes: 1 note\n"
    "tree/with space.dbf: sound\n";

// A tree, a command line and the complete expected result. Expected texts are compared whole, so a
// line too many or in another order fails as well.
struct TreeCase {
    const char* label;
    std::vector<Entry> entries;
    std::vector<std::string> arguments;
    // 0 where nothing is wrong, 1 where a table is not sound, 2 where something was unreadable or
    // no table to check. The highest one wins in a mixed run.
    int status;
    std::string out;
    // Defaults to the banner alone; cases run with -q or --brief give an empty string, since these
    // options leave the banner out.
    std::string err = CHECK_BANNER;
    bool as_nobody = false;  // so that the locked entries stay locked
};

// Joins the tree helpers with gtest's parameter interface; the trees stay data, and one test body
// serves them all.
class TabcheckTrees : public Trees, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(TabcheckTrees, LinesClosingLineAndStatus)
{
    const TreeCase& c = GetParam();
    lay_out(c.entries);
    // Taken after the layout and before the run, so that the comparison at the end shows that
    // checking changed, added and removed no file.
    const std::map<std::string, Bytes> before = files();
    RunOptions options;
    // Needed for the locked entries: the superuser passes permission checks, and a run as root
    // would read them regardless.
    options.as_nobody = c.as_nobody;

    const RunResult run = run_program(tabcheck_path(), c.arguments, dir(), options);

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_FILES_EQ(files(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, TabcheckTrees,
    ::testing::Values(
        TreeCase{"mixed_tree_in_path_order", MIXED_TREE, {"tree"}, 2,
                 MIXED_LINES + "11 tables: 6 sound, 3 not sound, 2 unreadable or not tables\n"},
        TreeCase{"brief_leaves_the_banner_out", MIXED_TREE, {"-q", "tree"}, 2,
                 MIXED_LINES + "11 tables: 6 sound, 3 not sound, 2 unreadable or not tables\n", ""},
        TreeCase{"folder_named_at_its_end_with_a_separator", MIXED_TREE, {"--brief", "tree/sub/"}, 0,
                 "tree/sub/II.DBF: sound\ntree/sub/M.DBF: sound\n"
                 "tree/sub/deeper/D.DBF: sound, with notes: 1 note\n"
                 "3 tables: 3 sound, 0 not sound, 0 unreadable or not tables\n",
                 ""},
        TreeCase{"one_table_brief", MIXED_TREE, {"tree/B", "-q"}, 1,
                 "tree/B.dbf: not sound: record count wrong; rescue: tabrescue tree/B.dbf\n"
                 "1 table: 0 sound, 1 not sound, 0 unreadable or not tables\n",
                 ""},
        // Named on the command line, a link is the user's choice and is followed.
        TreeCase{"a_link_named_is_followed", MIXED_TREE, {"-q", "tree/link.dbf"}, 0,
                 "tree/link.dbf: sound\n1 table: 1 sound, 0 not sound, 0 unreadable or not tables\n", ""},
        TreeCase{"tables_and_folders_in_the_order_given", MIXED_TREE,
                 {"tree/sub/deeper", "NONE", "--", "-dash.dbf", "tree/A"}, 2,
                 "tree/sub/deeper/D.DBF: sound, with notes: 1 note\n"
                 "NONE.DBF: unreadable: Unable to open: No such file or directory\n"
                 "-dash.dbf: unreadable: Unable to open: No such file or directory\n"
                 "tree/A.DBF: sound\n"
                 "4 tables: 2 sound, 0 not sound, 2 unreadable or not tables\n"},
        TreeCase{"names_with_blanks_and_dashes_quoted_in_the_rescue",
                 {{Make::file, "my data/-x.dbf", count_zero()}, {Make::file, "my data/it's.dbf", count_zero()}},
                 {"-q", "my data"}, 1,
                 "my data/-x.dbf: not sound: record count wrong; rescue: tabrescue 'my data/-x.dbf'\n"
                 "my data/it's.dbf: not sound: record count wrong; rescue: tabrescue 'my data/it'\\''s.dbf'\n"
                 "2 tables: 0 sound, 2 not sound, 0 unreadable or not tables\n",
                 ""},
        // A line feed or an escape in a name would break the line or drive the terminal; text stays.
        // The command quotes the name as $'...' with the byte in octal, so that its paste names the file.
        TreeCase{"control_bytes_of_names_as_escapes",
                 {{Make::file, "t/a\nb.dbf", count_zero()},
                  {Make::file, "t/c\x1B[31m.dbf", people_table()},
                  {Make::file, "t/caf\xC3\xA9 \xE9.dbf", people_table()}},
                 {"-q", "t"}, 1,
                 "t/a\\x0Ab.dbf: not sound: record count wrong; rescue: tabrescue $'t/a\\012b.dbf'\n"
                 "t/c\\x1B[31m.dbf: sound\n"
                 "t/caf\xC3\xA9 \\xE9.dbf: sound\n"
                 "3 tables: 2 sound, 1 not sound, 0 unreadable or not tables\n",
                 ""},
        TreeCase{"a_leading_dash_outside_a_folder", {{Make::file, "-x.dbf", count_zero()}}, {"-q", "--", "-x.dbf"}, 1,
                 "-x.dbf: not sound: record count wrong; rescue: tabrescue ./-x.dbf\n"
                 "1 table: 0 sound, 1 not sound, 0 unreadable or not tables\n",
                 ""},
        TreeCase{"every_table_sound",
                 {{Make::file, "t/a.dbf", people_table()}, {Make::file, "t/b/c.DBF", ii_table()}}, {"t"}, 0,
                 "t/a.dbf: sound\nt/b/c.DBF: sound\n2 tables: 2 sound, 0 not sound, 0 unreadable or not tables\n"},
        TreeCase{"a_folder_with_no_table", {{Make::folder, "empty"}, {Make::file, "t/x.txt", bytes_of("x")}},
                 {"empty", "t"}, 0, "0 tables: 0 sound, 0 not sound, 0 unreadable or not tables\n"},
        // Upper case sorts before lower case, and a folder's tables by the folder's path.
        TreeCase{"byte_order_of_the_paths",
                 {{Make::file, "t/b.dbf", people_table()},
                  {Make::file, "t/a/z.dbf", people_table()},
                  {Make::file, "t/a.dbf", people_table()},
                  {Make::file, "t/B.DBF", people_table()},
                  {Make::file, "t/a-b.dbf", people_table()}},
                 {"-q", "t"}, 0,
                 "t/B.DBF: sound\nt/a-b.dbf: sound\nt/a.dbf: sound\nt/a/z.dbf: sound\nt/b.dbf: sound\n"
                 "5 tables: 5 sound, 0 not sound, 0 unreadable or not tables\n",
                 ""},
        TreeCase{"unreadable_folder_and_table_and_the_walk_goes_on",
                 {{Make::file, "t/A.DBF", people_table()},
                  {Make::file, "t/locked/L.DBF", people_table()},
                  {Make::locked_folder, "t/locked"},
                  {Make::locked_file, "t/secret.dbf", people_table()},
                  {Make::file, "t/z/Z.DBF", count_zero()}},
                 {"-q", "t"}, 2,
                 "t/A.DBF: sound\n"
                 "t/locked: unreadable: Unable to list folder: Permission denied\n"
                 "t/secret.dbf: unreadable: Unable to open: Permission denied\n"
                 "t/z/Z.DBF: not sound: record count wrong; rescue: tabrescue t/z/Z.DBF\n"
                 // The folder is no table: counted apart.
                 "3 tables: 1 sound, 1 not sound, 1 unreadable or not tables; 1 folder not listed\n",
                 "", true}),
    LabelName{});

// ---- the JSON report, field by field --------------------------------------------

class TabcheckJson : public Trees {};

TEST_F(TabcheckJson, EveryLineParsesAndSaysWhatItFound)
{
    lay_out({{Make::file, "t/A.DBF", people_table()},
             {Make::file, "t/B.dbf", count_zero()},
             {Make::file, "t/-cut.dbf", cut_in_a_record()},
             {Make::file, "t/fox/D.DBF", foxpro_table()},
             {Make::file, "t/fox/D.CDX", bytes_of("index")},
             {Make::file, "t/fox/d.idx", bytes_of("index")},
             {Make::file, "t/fox/D.cpg", bytes_of("1252")},
             {Make::file, "t/fox/D.SHX", bytes_of("shapes")},
             {Make::file, "t/fox/D2.CDX", bytes_of("another table's")},
             {Make::file, "t/fox/D.CDX.bak", bytes_of("a copy")},
             {Make::file, "t/memo/M.DBF", memo_table(0x83)},
             {Make::file, "t/memo/M.DBT", dbt_iii()},
             {Make::file, "t/seven.dbf", dbase7_table()},
             {Make::file, "t/undone.dbf", people_table()},
             {Make::file, "t/undone.dbf.undo", bytes_of("an undo file\n")},
             {Make::file, std::string("t/caf\xE9\x01.dbf"), people_table()},
             {Make::file, "t/w.dbf", bytes_of("Dear all,\nthe minutes of the meeting follow.\n")},
             {Make::file, "t/x/L.DBF", people_table()},
             {Make::locked_folder, "t/x"}});
    RunOptions as_nobody;
    as_nobody.as_nobody = true;

    const RunResult run = run_program(tabcheck_path(), {"--json", "-q", "t"}, dir(), as_nobody);

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "");
    const JsonFields fields = json_fields(run.out);
    // In path order: -cut, A, B, caf\xE9\x01, fox/D, memo/M, seven, undone, w, x; then the summary.
    EXPECT_EQ(fields_under(fields, "1"),
              "1.beside.code_page = []\n1.beside.index = []\n1.beside.memo = []\n1.beside.shape_index = []\n"
              "1.beside.undo = []\n"
              "1.code_page.byte_29 = 0\n1.code_page.byte_29_names = null\n1.code_page.code_page_file_names = null\n"
              "1.code_page.read_as = null\n1.code_page.read_by = null\n"
              "1.code_page.told.certainty = \"ascii_only\"\n1.code_page.told.letters = 0\n"
              "1.code_page.told.pages = []\n1.code_page.told.text = \"ASCII only: no page needed\"\n"
              "1.exit_status = 0\n"
              "1.fields.descriptors = 3\n1.fields.header_size = 129\n1.fields.record_size = 22\n1.fields.whole = true\n"
              "1.found.as_stated = true\n1.found.certainty = \"certain\"\n1.found.deleted = 0\n"
              "1.found.header_size = 129\n1.found.left_over = \"end_of_file_marker\"\n1.found.left_over_bytes = 0\n"
              "1.found.odd_flags = 0\n1.found.or_else = null\n1.found.record_size = 22\n1.found.records = 2\n"
              "1.found.start = \"terminator\"\n1.found.values_checked = 4\n1.found.values_parsed = 4\n"
              "1.kind.backlink = false\n1.kind.layout = \"dBASE III/IV\"\n1.kind.memo_fields = false\n"
              "1.kind.memo_file = \"none\"\n1.kind.version = \"dBASE III\"\n1.kind.version_byte = 3\n"
              "1.not_a_table = null\n1.notes = []\n1.path = \"t/A.DBF\"\n1.problem = null\n1.records_shown = null\n"
              "1.rescue = null\n"
              "1.state = \"sound\"\n"
              "1.stated.file_size = 174\n1.stated.header_size = 129\n1.stated.last_updated = \"2024-03-14\"\n"
              "1.stated.record_count = 2\n1.stated.record_size = 22\n"
              "1.type = \"table\"\n1.warnings = []\n");
    EXPECT_EQ(fields_under(fields, "2.warnings"),
              "2.warnings.0.code = \"count_off\"\n"
              "2.warnings.0.text = \"Stated record count 0 differs from the records present, 2\"\n");
    EXPECT_EQ(fields_under(fields, "2.rescue"),
              "2.rescue.by_hand.0.0 = \"tabmend\"\n2.rescue.by_hand.0.1 = \"t/B.dbf\"\n"
              "2.rescue.by_hand.0.2 = \"t/B.dbf\"\n2.rescue.by_hand.0.3 = \"?\"\n"
              "2.rescue.by_hand_with_sound = []\n2.rescue.cut_to = null\n2.rescue.for_files_beside = "
              "[]\n2.rescue.glean_fields = null\n"
              "2.rescue.memo_file_missing = false\n2.rescue.obstacle = null\n"
              "2.rescue.one_step.0.0 = \"tabrescue\"\n2.rescue.one_step.0.1 = \"t/B.dbf\"\n"
              "2.rescue.one_step_with_sound = []\n2.rescue.route = \"count\"\n");
    // A partial record: its size, the cut as argument vectors, the marker appended with the name as $1.
    EXPECT_EQ(fields.at("0.found.left_over"), "\"partial_record\"");
    EXPECT_EQ(fields.at("0.found.left_over_bytes"), "9");
    EXPECT_EQ(fields.at("0.rescue.cut_to"), "151");
    EXPECT_EQ(json_commands(fields, "0.rescue.by_hand"),
              (std::vector<std::vector<std::string>>{{"tabmend", "t/-cut.dbf", "t/-cut.dbf", "?"},
                                                     {"truncate", "-s", "151", "t/-cut.dbf"},
                                                     {"sh", "-c", "printf '\\032' >> \"$1\"", "sh", "t/-cut.dbf"}}));
    // Bytes that are no UTF-8 text, and control bytes, as \xHH.
    EXPECT_EQ(json_text_of(fields, "3.path"), "t/caf\\xE9\\x01.dbf");
    EXPECT_EQ(fields.at("3.state"), "\"sound\"");
    EXPECT_EQ(fields.at("4.kind.backlink"), "true");
    EXPECT_EQ(fields.at("4.kind.version_byte"), "48");
    EXPECT_EQ(fields.at("4.found.start"), "\"backlink\"");
    EXPECT_EQ(fields_under(fields, "4.notes"),
              "4.notes.0.code = \"no_marker\"\n4.notes.0.text = \"no end-of-file marker behind the last record\"\n");
    // Files named as the table, in any case, by their extension; no other name.
    EXPECT_EQ(fields_under(fields, "4.beside"),
              "4.beside.code_page.0.format = null\n4.beside.code_page.0.name = \"t/fox/D.cpg\"\n"
              "4.beside.index.0.format = \"cdx\"\n4.beside.index.0.name = \"t/fox/D.CDX\"\n"
              "4.beside.index.1.format = \"idx\"\n4.beside.index.1.name = \"t/fox/d.idx\"\n"
              "4.beside.memo = []\n"
              "4.beside.shape_index.0.format = null\n4.beside.shape_index.0.name = \"t/fox/D.SHX\"\n"
              "4.beside.undo = []\n");
    EXPECT_EQ(fields_under(fields, "5.beside.memo"),
              "5.beside.memo.0.format = \"dbt_iii\"\n5.beside.memo.0.name = \"t/memo/M.DBT\"\n");
    EXPECT_EQ(fields.at("5.kind.memo_fields"), "true");
    EXPECT_EQ(fields.at("5.kind.memo_file"), "\"dbt_iii\"");
    EXPECT_EQ(fields_under(fields, "6.problem"),
              "6.problem.reason = null\n"
              "6.problem.text = \"Unable to check a dBASE 7 table, which these tools do not rescue -> t/seven.dbf\"\n");
    EXPECT_EQ(fields.at("6.state"), "\"dbase7\"");
    EXPECT_EQ(fields.at("6.kind"), "null");
    EXPECT_EQ(fields_under(fields, "7.notes"),
              "7.notes.0.code = \"undo_file\"\n7.notes.0.text = \"an undo file of an earlier rescue lies beside it: "
              "tabrescue --undo t/undone.dbf takes the rescue back; removing t/undone.dbf.undo keeps it\"\n");
    EXPECT_EQ(fields_under(fields, "7.beside.undo"),
              "7.beside.undo.0.format = null\n7.beside.undo.0.name = \"t/undone.dbf.undo\"\n");
    // A file that is no table: the reason, the report a run of it alone gives, no sizes of it.
    EXPECT_EQ(
        fields_under(fields, "8"),
        "8.beside.code_page = []\n8.beside.index = []\n8.beside.memo = []\n8.beside.shape_index = []\n"
        "8.beside.undo = []\n8.code_page = null\n8.exit_status = 2\n8.fields = null\n8.found = null\n8.kind = null\n"
        "8.not_a_table = \"it holds text\"\n8.notes = []\n8.path = \"t/w.dbf\"\n8.problem.reason = null\n"
        "8.problem.text = \"Unable to check: not a dBASE table (it holds text) -> t/w.dbf\"\n"
        "8.records_shown = null\n"
        "8.rescue = null\n8.state = \"not_a_table\"\n8.stated = null\n8.type = \"table\"\n8.warnings = []\n");
    EXPECT_EQ(fields_under(fields, "9"),
              "9.exit_status = 2\n9.path = \"t/x\"\n9.problem.reason = \"Permission denied\"\n"
              "9.problem.text = \"Unable to list folder -> t/x\"\n9.state = \"unreadable\"\n9.type = \"folder\"\n");
    EXPECT_EQ(fields_under(fields, "10"),
              "10.exit_status = 2\n10.folders_not_listed = 1\n10.not_sound = 2\n10.sound = 5\n10.tables = 9\n"
              "10.type = \"summary\"\n10.unreadable_or_not_tables = 2\n");
    EXPECT_EQ(fields.count("11.type"), 0U);
}

// With --show, each table's first and last records, decoded, text in the
// table's code page.
TEST_F(TabcheckJson, ShowAddsTheRecordsDecoded)
{
    Bytes latin = table3({slot3("NAME", 'C', 8), slot3("QTY", 'N', 3)}, bytes_of(" Caf\xE9     12*\x80uro      7"), 2);
    lay_out({{Make::file, "t/A.DBF", people_table()},
             {Make::file, "t/B.DBF", with_byte(latin, 29, 0x03)},
             {Make::file, "t/C.DBF", table3(people_slots(), {}, 0)},
             {Make::file, "t/D.DBF", shop_with_header_overwritten()}});

    const RunResult run = run_program(tabcheck_path(), {"t", "--json", "--show=1"}, dir());

    EXPECT_EQ(run.err, "");
    const JsonFields fields = json_fields(run.out);
    EXPECT_EQ(fields_under(fields, "0.records_shown"),
              "0.records_shown.none_because = null\n0.records_shown.read_as_told = null\n"
              "0.records_shown.shown.0.deleted = false\n0.records_shown.shown.0.record = 1\n"
              "0.records_shown.shown.0.values.0.field = \"NAME\"\n0.records_shown.shown.0.values.0.parses = true\n"
              "0.records_shown.shown.0.values.0.type = \"C\"\n0.records_shown.shown.0.values.0.value = \"Alice\"\n"
              "0.records_shown.shown.0.values.1.field = \"AGE\"\n0.records_shown.shown.0.values.1.parses = true\n"
              "0.records_shown.shown.0.values.1.type = \"N\"\n0.records_shown.shown.0.values.1.value = \"30\"\n"
              "0.records_shown.shown.0.values.2.field = \"BORN\"\n0.records_shown.shown.0.values.2.parses = true\n"
              "0.records_shown.shown.0.values.2.type = \"D\"\n"
              "0.records_shown.shown.0.values.2.value = \"1990-01-01\"\n"
              "0.records_shown.shown.1.deleted = false\n0.records_shown.shown.1.record = 2\n"
              "0.records_shown.shown.1.values.0.field = \"NAME\"\n0.records_shown.shown.1.values.0.parses = true\n"
              "0.records_shown.shown.1.values.0.type = \"C\"\n0.records_shown.shown.1.values.0.value = \"Bob\"\n"
              "0.records_shown.shown.1.values.1.field = \"AGE\"\n0.records_shown.shown.1.values.1.parses = true\n"
              "0.records_shown.shown.1.values.1.type = \"N\"\n0.records_shown.shown.1.values.1.value = \"41\"\n"
              "0.records_shown.shown.1.values.2.field = \"BORN\"\n0.records_shown.shown.1.values.2.parses = true\n"
              "0.records_shown.shown.1.values.2.type = \"D\"\n"
              "0.records_shown.shown.1.values.2.value = \"1983-05-15\"\n");
    EXPECT_EQ(json_text_of(fields, "1.records_shown.shown.0.values.0.value"), "Caf\u00E9");
    EXPECT_EQ(fields.at("1.records_shown.shown.0.values.1.value"), "\"12\"");
    EXPECT_EQ(fields.at("1.records_shown.shown.1.deleted"), "true");
    EXPECT_EQ(json_text_of(fields, "1.records_shown.shown.1.values.0.value"), "\u20ACuro");
    EXPECT_EQ(fields.at("1.records_shown.shown.1.values.1.value"), "\"7\"");
    EXPECT_EQ(fields_under(fields, "2.records_shown"),
              "2.records_shown.none_because = \"no_records\"\n2.records_shown.read_as_told = null\n"
              "2.records_shown.shown = []\n");
    EXPECT_EQ(fields_under(fields, "3.records_shown"),
              "3.records_shown.none_because = \"no_layout\"\n3.records_shown.read_as_told = null\n"
              "3.records_shown.shown = []\n");
}

// ---- tabrescue over a tree ---------------------------------------------------------

// The damaged tables of the rescue tree, each with the memo file it needs.
struct Damaged {
    // The path in the tree; single_runs() takes just its last part, since there the table lies in
    // a folder of its own.
    std::string path;
    Bytes bytes;
    // Empty for a table without memo fields, in which case no memo file is written.
    std::string memo_path = {};
    Bytes memo = {};
};

// Six tables with different rescues: a partial record, a wrong count, and lost intros in four
// kinds of table. The one with memo fields brings its memo file, which has to lie beside it in the
// tree as well as in its run alone.
const std::vector<Damaged> DAMAGED{
    {"tree/-dash.dbf", cut_in_a_record()},
    {"tree/B.dbf", count_zero()},
    {"tree/C.Dbf", zero_intro(people_table())},
    {"tree/sub/II.DBF", zero_intro2(ii_table())},
    {"tree/sub/deeper/F.DBF", zero_intro(foxpro_table())},
    {"tree/sub/M.DBF", zero_intro(memo_table(0x83)), "tree/sub/M.DBT", dbt_iii()},
};

// The rest of the tree: sound tables, no tables, a link loop.
const std::vector<Entry> UNDAMAGED{
    {Make::file, "tree/A.DBF", people_table()},
    {Make::file, "tree/sub/deeper/D.DBF", foxpro_table()},
    {Make::file, "tree/seven.dbf", dbase7_table()},
    {Make::file, "tree/empty.dbf", {}},
    {Make::file, "tree/with space/E.DBF", people_table()},
    {Make::link, "tree/sub/loop", {}, ".."},
};

std::vector<Entry> rescue_tree()
{
    // A copy, to which the damaged tables are added at the end. Their place in the list does not
    // matter, as the run goes by path.
    std::vector<Entry> entries = UNDAMAGED;
    for (const Damaged& d : DAMAGED) {
        entries.push_back({Make::file, d.path, d.bytes});
        if (!d.memo_path.empty()) {
            entries.push_back({Make::file, d.memo_path, d.memo});
        }
    }
    return entries;
}

const std::string RESCUE_TREE_LINES =
    "tree/-dash.dbf: not sound: record count wrong; rescued, undo file made\n"
    "tree/A.DBF: sound\n"
    "tree/B.dbf: not sound: record count wrong; rescued, undo file made\n"
    "tree/C.Dbf: not sound: first 32 bytes damaged; rescued, undo file made\n"
    "tree/empty.dbf: not a dBASE table: it is empty\n"
    "tree/seven.dbf: dBASE 7, not rescued here\n"
    "tree/sub/II.DBF: not sound: first 32 bytes damaged; rescued, undo file made\n"
    "tree/sub/M.DBF: not sound: first 32 bytes damaged; rescued, undo file made\n"
    "tree/sub/deeper/D.DBF: sound, with notes: 1 note\n"
    "tree/sub/deeper/F.DBF: not sound: first 32 bytes damaged; rescued, undo file made\n"
    "tree/with space/E.DBF: sound\n"
    "11 tables: 9 sound, 0 not sound, 2 unreadable or not tables\n";

// Takes a run on one table as the measure for a run on many, so the rescued bytes need not be
// spelled out here.
class TabrescueTrees : public Trees {
protected:
    // Each damaged table rescued by a run of its own, in a folder of its own:
    // the table's bytes and its undo file's, by the table's path in the tree.
    std::map<std::string, Bytes> single_runs(const std::vector<Damaged>& tables, const std::string& sound = "")
    {
        // Two entries for a table: its path, and its path with ".undo" added. That way the map can
        // be laid over a files() snapshot.
        std::map<std::string, Bytes> rescued;
        int k = 0;
        for (const Damaged& d : tables) {
            // A numbered folder keeps tables apart that share a file name in different folders of
            // the tree.
            const std::string alone = "alone" + std::to_string(k++);
            const std::string name = fs::path(d.path).filename().string();
            fs::create_directory(path(alone));
            write(alone + "/" + name, d.bytes);
            if (!d.memo_path.empty()) {
                write(alone + "/" + fs::path(d.memo_path).filename().string(), d.memo);
            }
            // "--" ends the options; without it the name -dash.dbf would be read as one.
            std::vector<std::string> arguments{"--yes", "--", name};
            if (!sound.empty()) {
                // The sound table is copied into the folder, because the program runs there and is
                // given a bare name.
                write(alone + "/SOUND.DBF", read(sound));
                arguments.push_back("SOUND.DBF");
            }
            const RunResult run = run_program(tabrescue_path(), arguments, path(alone).string());
            EXPECT_EQ(run.status, 0) << d.path << "\n" << run.out << run.err;
            // The undo file is kept too. Comparing it with the one from a tree run requires that
            // its contents do not depend on the folder the table was in.
            rescued[d.path] = read(alone + "/" + name);
            rescued[d.path + ".undo"] = read(alone + "/" + name + ".undo");
            // Removed at once, so that the folder does not turn up in the snapshots a test takes
            // later.
            fs::remove_all(path(alone));
        }
        return rescued;
    }
};

// Two comparisons in one: the tree after the run must hold what the separate runs wrote and
// otherwise be unchanged, and after the undos it must be as it was laid out, with no undo file
// left.
TEST_F(TabrescueTrees, RescuesEachTableAsARunOfItsOwnWouldAndUndoesEach)
{
    // Comes before the tree is laid out, so that both work from the same untouched damage.
    const std::map<std::string, Bytes> alone = single_runs(DAMAGED);
    lay_out(rescue_tree());
    const std::map<std::string, Bytes> before = files();

    const RunResult run = run_program(tabrescue_path(), {"--yes", "tree"}, dir());

    EXPECT_EQ(run.status, 2);  // the empty file and the dBASE 7 table
    EXPECT_EQ(run.out, RESCUE_TREE_LINES);
    EXPECT_EQ(run.err, RESCUE_BANNER);
    std::map<std::string, Bytes> expected = before;
    for (const auto& [name, bytes] : alone) {
        // Replaces the damaged table's bytes and adds its undo file, which the snapshot from
        // before does not have. Whatever is not in `alone` has to stay the same.
        expected[name] = bytes;
    }
    EXPECT_FILES_EQ(files(), expected);

    for (const Damaged& d : DAMAGED) {
        // "--" is needed for tree/-dash.dbf only if a path begins with a dash; here it does no
        // harm and keeps the call alike for each table.
        const RunResult undo = run_program(tabrescue_path(), {"--undo", "--", d.path}, dir());
        EXPECT_EQ(undo.status, 0) << d.path << "\n" << undo.err;
    }
    EXPECT_FILES_EQ(files(), before);
}

// --undo over the folder takes back every rescue the run over it made, a
// line for each table, as the rescue gave one; a table changed since its
// rescue is left as it is, with its undo file, and the others go on.
TEST_F(TabrescueTrees, UndoOverTheFolderTakesBackEachRescue)
{
    lay_out(rescue_tree());
    const std::map<std::string, Bytes> before = files();
    ASSERT_EQ(run_program(tabrescue_path(), {"--yes", "tree"}, dir()).status, 2);
    const Bytes changed = with_byte(read("tree/B.dbf"), 130, 'Z');
    write("tree/B.dbf", changed);

    const RunResult undo = run_program(tabrescue_path(), {"--undo", "tree"}, dir());
    EXPECT_EQ(undo.status, 2);
    EXPECT_EQ(undo.err, RESCUE_BANNER);
    EXPECT_EQ(undo.out,
              "tree/-dash.dbf: taken back, as it was before the rescue\n"
              "tree/A.DBF: no undo file, nothing to take back\n"
              "tree/B.dbf: left alone: it has changed since the rescue\n"
              "tree/C.Dbf: taken back, as it was before the rescue\n"
              "tree/empty.dbf: no undo file, nothing to take back\n"
              "tree/seven.dbf: no undo file, nothing to take back\n"
              "tree/sub/II.DBF: taken back, as it was before the rescue\n"
              "tree/sub/M.DBF: taken back, as it was before the rescue\n"
              "tree/sub/deeper/D.DBF: no undo file, nothing to take back\n"
              "tree/sub/deeper/F.DBF: taken back, as it was before the rescue\n"
              "tree/with space/E.DBF: no undo file, nothing to take back\n"
              "11 tables: 5 taken back, 5 without an undo file, 1 left alone\n");
    std::map<std::string, Bytes> expected = before;
    expected["tree/B.dbf"] = changed;
    expected["tree/B.dbf.undo"] = read("tree/B.dbf.undo");
    EXPECT_FILES_EQ(files(), expected);

    // Named one by one, as the rescue's names were: the same.
    write("tree/B.dbf", with_byte(changed, 130, read("tree/A.DBF")[130]));
    const RunResult named = run_program(tabrescue_path(), {"--undo", "tree/B", "tree/A"}, dir());
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.out,
              "tree/B.dbf: taken back, as it was before the rescue\n"
              "tree/A.DBF: no undo file, nothing to take back\n"
              "2 tables: 1 taken back, 1 without an undo file, 0 left alone\n");
    EXPECT_FILES_EQ(files(), before);
}

TEST_F(TabrescueTrees, DryRunAndNoTerminalChangeNothing)
{
    lay_out(rescue_tree());
    const std::map<std::string, Bytes> before = files();
    for (const auto& [arguments, outcome] :
         {std::pair<std::vector<std::string>, std::string>{{"--dry-run", "tree"}, "dry run: 1 change"},
          std::pair<std::vector<std::string>, std::string>{{"tree"}, "1 change; --yes makes it"}}) {
        SCOPED_TRACE(arguments.front());
        const RunResult run = run_program(tabrescue_path(), arguments, dir());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, RESCUE_BANNER);
        EXPECT_NE(run.out.find("tree/B.dbf: not sound: record count wrong; " + outcome + "\n"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("\n11 tables: 3 sound, 6 not sound, 2 unreadable or not tables\n"), std::string::npos)
            << run.out;
        EXPECT_FILES_EQ(files(), before);
    }
}

// An earlier rescue's undo file: a table that is not sound is left for the user
// to decide about, as a run of its own refuses it; a rescued table, sound now,
// needs nothing, so a run again over a rescued tree ends with 0.
TEST_F(TabrescueTrees, AnUndoFileBesideATable)
{
    lay_out({{Make::file, "t/A.DBF", count_zero()},
             {Make::file, "t/B.DBF", count_zero()},
             {Make::file, "t/B.DBF.undo", bytes_of("an earlier rescue's\n")}});
    const Bytes b = read("t/B.DBF");
    const std::string count_off = ": not sound: record count wrong; ";

    const RunResult first = run_program(tabrescue_path(), {"--yes", "t"}, dir());

    EXPECT_EQ(first.status, 2);
    EXPECT_EQ(first.out, "t/A.DBF" + count_off + "rescued, undo file made\n" + "t/B.DBF" + count_off +
                             "left alone: an undo file is there\n"
                             "2 tables: 1 sound, 1 not sound, 0 unreadable or not tables\n");
    EXPECT_EQ(first.err, RESCUE_BANNER);
    EXPECT_EQ(read("t/B.DBF"), b);
    EXPECT_EQ(read("t/B.DBF.undo"), bytes_of("an earlier rescue's\n"));

    fs::remove(path("t/B.DBF"));
    fs::remove(path("t/B.DBF.undo"));
    const std::map<std::string, Bytes> rescued = files();
    const RunResult again = run_program(tabrescue_path(), {"--yes", "t"}, dir());

    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "t/A.DBF: sound, with notes: an undo file beside it\n"
                         "1 table: 1 sound, 0 not sound, 0 unreadable or not tables\n");
    EXPECT_EQ(again.err, RESCUE_BANNER);
    EXPECT_FILES_EQ(files(), rescued);
}

// A sound table given for many is taken for the tables whose fields it matches,
// or whose descriptors are gone; the others are rescued, or not, by their own
// evidence. A header whose sizes, fields and count all fit the file is the
// table's, whatever its values: those are named, and it is left as it is.
TEST_F(TabrescueTrees, SoundTableOnlyWhereItsFieldsMatch)
{
    const Bytes sound = table3(people_slots(), {}, 0);
    const Bytes other_fields = with_byte(table3({slot3("CODE", 'C', 4)}, bytes_of(" ABCD EFGH"), 2), 4, 0);
    write("SOUND.DBF", sound);
    // Another table's header over the records, of the same sizes: its values do not parse, but nothing else shows it.
    const Bytes foreign =
        table3({slot3("NUM", 'N', 10), slot3("TXT", 'C', 3), slot3("DAT", 'D', 8)}, people_records(), 2);
    const std::vector<Damaged> with_sound{{"tree/G.DBF", Bytes(129, 'G') + people_records() + Bytes{0x1A}},
                                          {"tree/P.dbf", count_zero()}};
    const std::vector<Damaged> on_their_own{{"tree/Q.DBF", other_fields}};
    std::map<std::string, Bytes> alone = single_runs(with_sound, "SOUND.DBF");
    alone.merge(single_runs(on_their_own));
    // Records of 15 bytes under a lost header: they do not read as the sound table's.
    const Bytes misfit = Bytes(129, 'G') + repeat(bytes_of(" Alice      30 "), 3) + Bytes{0x1A};
    lay_out({{Make::file, "tree/F.DBF", foreign},
             {Make::file, "tree/G.DBF", with_sound[0].bytes},
             {Make::file, "tree/P.dbf", with_sound[1].bytes},
             {Make::file, "tree/Q.DBF", other_fields},
             {Make::file, "tree/W.DBF", misfit}});
    const std::map<std::string, Bytes> before = files();

    const RunResult run = run_program(tabrescue_path(), {"tree", "--sound", "SOUND", "-y"}, dir());

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "tree/F.DBF: sound, with notes: 1 note\n"
              "tree/G.DBF: not sound: first 32 bytes damaged; rescued, undo file made\n"
              "tree/P.dbf: not sound: record count wrong; rescued, undo file made\n"
              "tree/Q.DBF: not sound: record count wrong; rescued, undo file made\n"
              "tree/W.DBF: not sound: first 32 bytes damaged; left alone: no sure rescue\n"
              "5 tables: 4 sound, 1 not sound, 0 unreadable or not tables\n");
    EXPECT_EQ(run.err, RESCUE_BANNER);
    EXPECT_BYTES_EQ(files().at("tree/F.DBF"), foreign);
    std::map<std::string, Bytes> expected = before;
    for (const auto& [name, bytes] : alone) {
        expected[name] = bytes;
    }
    EXPECT_FILES_EQ(files(), expected);
}

// Two names are a table and its sound table only where the second is a sound
// table that fits the first; else two tables, each checked and rescued on its
// own, so that a pattern the shell makes two names of means what three mean.
TEST_F(TabrescueTrees, TwoNamesAreTwoTablesWhereTheSecondIsNoSoundTableOfTheFirst)
{
    const Bytes sound = people_table();
    const Bytes other_fields = table3({slot3("CODE", 'C', 4)}, bytes_of(" ABCD EFGH"), 2);
    struct Case {
        const char* label;
        Bytes first;
        Bytes second;
        std::string err;  // behind the banner
        std::string out;
        int status;
        Bytes first_after;
        Bytes second_after;
    };
    for (const Case& c : {
             Case{"a sound table, then a damaged one", sound, count_zero(),
                  "Two tables, each rescued on its own: B.DBF is not sound\n",
                  "A.DBF: sound\n"
                  "B.DBF: not sound: record count wrong; rescued, undo file made\n"
                  "2 tables: 2 sound, 0 not sound, 0 unreadable or not tables\n",
                  0, sound, sound},
             Case{"two damaged tables", count_zero(), count_zero(),
                  "Two tables, each rescued on its own: B.DBF is not sound\n",
                  "A.DBF: not sound: record count wrong; rescued, undo file made\n"
                  "B.DBF: not sound: record count wrong; rescued, undo file made\n"
                  "2 tables: 2 sound, 0 not sound, 0 unreadable or not tables\n",
                  0, sound, sound},
             Case{"a damaged table, then a sound one of other fields", count_zero(), other_fields,
                  "Two tables, each rescued on its own: the fields of B.DBF are not those of A.DBF:\n"
                  "  field 1 (NAME C 10 here, CODE C 4 there)\n",
                  "A.DBF: not sound: record count wrong; rescued, undo file made\n"
                  "B.DBF: sound\n"
                  "2 tables: 2 sound, 0 not sound, 0 unreadable or not tables\n",
                  0, sound, other_fields},
             Case{"a table, then no file", count_zero(), {},
                  "Two tables, each rescued on its own: B.DBF cannot be read\n",
                  "A.DBF: not sound: record count wrong; rescued, undo file made\n"
                  "B.DBF: unreadable: Unable to open: No such file or directory\n"
                  "2 tables: 1 sound, 0 not sound, 1 unreadable or not tables\n",
                  2, sound, {}},
         }) {
        SCOPED_TRACE(c.label);
        for (const char* name : {"A.DBF", "B.DBF", "A.DBF.undo", "B.DBF.undo"}) {
            fs::remove(path(name));
        }
        write("A.DBF", c.first);
        if (!c.second.empty()) {
            write("B.DBF", c.second);
        }
        const RunResult run = run_program(tabrescue_path(), {"--yes", "A.DBF", "B.DBF"}, dir());
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, RESCUE_BANNER + c.err);
        EXPECT_BYTES_EQ(read("A.DBF"), c.first_after);
        if (!c.second.empty()) {
            EXPECT_BYTES_EQ(read("B.DBF"), c.second_after);
        }
    }
    // A sound table that fits: the table and its sound table, as ever; a memo
    // file made anew goes with that form alone.
    fs::remove(path("A.DBF.undo"));
    write("A.DBF", count_zero());
    write("B.DBF", table3(people_slots(), {}, 0));
    const RunResult kept = run_program(tabrescue_path(), {"-n", "A.DBF", "B.DBF"}, dir());
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.out.find("the header block of B.DBF"), std::string::npos) << kept.out;
    EXPECT_EQ(kept.err, RESCUE_BANNER + "WARNING - Stated record count 0 differs from the records present, 2\n");
    write("B.DBF", count_zero());
    const RunResult memo = run_program(tabrescue_path(), {"--yes", "--new-memo", "A.DBF", "B.DBF"}, dir());
    EXPECT_EQ(memo.status, 2);
    EXPECT_EQ(memo.out, "");
    EXPECT_EQ(memo.err, RESCUE_BANNER + "Unable to take the second name for the sound table -> B.DBF\n"
                                        "  B.DBF is not sound\n");
    EXPECT_BYTES_EQ(read("A.DBF"), count_zero());
    EXPECT_BYTES_EQ(read("B.DBF"), count_zero());
}

// A table no rescue is sure of is left alone with what may still rescue it, as
// a run of it alone names it: a sound table, the count where the user knows
// it, the way from its own evidence where the sound table given does not fit.
TEST_F(TabrescueTrees, LeftAloneWithWhatMayStillRescueIt)
{
    lay_out({{Make::file, "t/a.dbf", with_byte(with_byte(people_table(), 129 + 22, 'X'), 129, '*')},
             {Make::file, "t/b.dbf", with_byte(table3(people_slots(), repeat(people_records(), 10), 0), 129 + 3 * 22, 0x1A)},
             {Make::file, "t/c.dbf", cut(ii_table(), 300)},
             {Make::file, "t/d.dbf", with_inserted(table3(people_slots(), repeat(people_records(), 10), 20),
                                                   129 + 19 * 22 + 5, Bytes{' '})}});
    const std::map<std::string, Bytes> before = files();

    const RunResult run = run_program(tabrescue_path(), {"--yes", "t"}, dir());

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "t/a.dbf: not sound: 1 damaged record; left alone: no sure rescue\n"
              "t/b.dbf: not sound: record count wrong; left alone: no sure rescue\n"
              "t/c.dbf: not sound: cut off inside the header; left alone: no sure rescue\n"
              "t/d.dbf: not sound: bytes inserted or lost; left alone: no sure rescue\n"
              "4 tables: 0 sound, 4 not sound, 0 unreadable or not tables\n");
    EXPECT_EQ(run.err, RESCUE_BANNER);
    EXPECT_FILES_EQ(files(), before);

    // A sound table that is not sound itself: the table's own evidence would do.
    fs::remove_all(path("t"));
    lay_out({{Make::file, "t/e.dbf", count_zero()}, {Make::file, "NOT_SOUND.DBF", count_zero()}});
    const RunResult given = run_program(tabrescue_path(), {"--yes", "--sound", "NOT_SOUND", "t"}, dir());

    EXPECT_EQ(given.status, 1);
    EXPECT_EQ(given.out,
              "t/e.dbf: not sound: record count wrong; left alone: no sure rescue\n"
              "1 table: 0 sound, 1 not sound, 0 unreadable or not tables\n");
    EXPECT_EQ(read("t/e.dbf"), count_zero());
}

// A table that cannot be written, a write that fails halfway, a table that is
// gone: each is its own line, and the tables around it are rescued all the same.
TEST_F(TabrescueTrees, ATableThatFailsLeavesTheOthersRescued)
{
    const std::vector<Damaged> tables{{"t/A.DBF", count_zero()}, {"t/B.DBF", count_zero()}, {"t/C.DBF", count_zero()}};
    const std::map<std::string, Bytes> alone = single_runs(tables);
    struct Case {
        const char* label;
        std::string fail_call;  // the fault shim's, where a write fails
        bool read_only_b = false;
        std::string b_line;
        bool b_undo_left = false;  // the undo file keeps B's bytes, which --undo gives back
    };
    const std::string b_state = "t/B.DBF: not sound: record count wrong; ";
    for (const Case& c : {
             Case{"read_only_table", "", true, b_state + "left alone: Permission denied"},
             // A's undo file and its change are the first two writes, B's undo file the third.
             Case{"undo_file_write_fails", "fwrite:3", false,
                  b_state + "left alone: Input/output error"},
             Case{"rescue_write_fails", "fwrite:4", false,
                  b_state + "failed: Input/output error; undo kept",
                  true},
         }) {
        SCOPED_TRACE(c.label);
        fs::remove_all(path("t"));
        lay_out({{Make::file, "t/A.DBF", count_zero()}, {Make::file, "t/B.DBF", count_zero()},
                 {Make::file, "t/C.DBF", count_zero()}});
        RunOptions options;
        options.fail_call = c.fail_call;
        if (c.read_only_b) {
            // Run as nobody, who may write the folder and A and C, not B.
            options.as_nobody = true;
            fs::permissions(path("t"), fs::perms::all);
            for (const char* name : {"t/A.DBF", "t/C.DBF"}) {
                fs::permissions(path(name), fs::perms::all);
            }
            fs::permissions(path("t/B.DBF"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }

        const RunResult run = run_program(tabrescue_path(), {"--yes", "t/A", "t/B", "NONE", "t/C"}, dir(), options);

        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "t/A.DBF: not sound: record count wrong; rescued, undo file made\n" +
                               c.b_line +
                               "\n"
                               "NONE.DBF: unreadable: Unable to open: No such file or directory\n"
                               "t/C.DBF: not sound: record count wrong; rescued, undo file made\n"
                               "4 tables: 2 sound, 1 not sound, 1 unreadable or not tables\n");
        EXPECT_EQ(run.err, RESCUE_BANNER);
        std::map<std::string, Bytes> expected{{"t/A.DBF", alone.at("t/A.DBF")},
                                              {"t/A.DBF.undo", alone.at("t/A.DBF.undo")},
                                              {"t/B.DBF", count_zero()},
                                              {"t/C.DBF", alone.at("t/C.DBF")},
                                              {"t/C.DBF.undo", alone.at("t/C.DBF.undo")}};
        if (c.b_undo_left) {
            expected["t/B.DBF.undo"] = alone.at("t/B.DBF.undo");
        }
        EXPECT_FILES_EQ(files(), expected);
        if (c.b_undo_left) {
            const RunResult undo = run_program(tabrescue_path(), {"--undo", "t/B"}, dir());
            EXPECT_EQ(undo.status, 0) << undo.err;
            EXPECT_EQ(read("t/B.DBF"), count_zero());
            EXPECT_FALSE(exists("t/B.DBF.undo"));
        }
    }
}

// ---- the progress line --------------------------------------------------------------

class TabcheckProgress : public Trees {
protected:
    // A thousand tables: a run long enough for the line.
    void lay_out_many()
    {
        fs::create_directory(path("many"));
        for (int k = 0; k < 1000; ++k) {
            // Numbers from 1000 to 1999 have four digits each, so the names are equally long and
            // sort in number order; the tests below use both.
            write("many/T" + std::to_string(1000 + k) + ".DBF", people_table());
        }
    }
};

// The last line of output in the runs over the thousand tables.
const std::string THOUSAND_CLOSING = "1000 tables: 1000 sound, 0 not sound, 0 unreadable or not tables\n";

TEST_F(TabcheckProgress, OnATerminalRewrittenInPlaceAndClearedAtTheEnd)
{
    lay_out_many();
    RunOptions options;
    // Standard error is the terminal and receives the progress line; the table lines go to a file,
    // where no trace of that line may appear.
    options.terminal = Terminal::input_and_error;  // standard output to a file, as a script has it

    const RunResult run = run_program(tabcheck_path(), {"-q", "many"}, dir(), options);

    EXPECT_EQ(run.status, 0);
    // As the names are equally long, the size is known in advance: 1000 lines of 22 characters and
    // the closing line. A progress line that strayed into the output would make it longer.
    EXPECT_EQ(run.out.size(), 1000 * std::string("many/T1000.DBF: sound\n").size() + THOUSAND_CLOSING.size());
    EXPECT_EQ(run.out.substr(run.out.size() - THOUSAND_CLOSING.size()), THOUSAND_CLOSING);
    // The carriage return comes first, so each drawing starts at the left edge and covers the one
    // before.
    const std::string first = "\rtabcheck: 0 of 1000 tables";
    EXPECT_EQ(run.screen.substr(0, first.size()), first) << run.screen;
    // Cleared: blanks over the last line drawn, and the cursor back at its start.
    const std::string last_drawn = run.screen.substr(run.screen.rfind("\rtabcheck: ") + 1);
    // Cuts off at the next carriage return, which leaves the text of the last drawing alone,
    // whatever count it had reached.
    const std::string drawn = last_drawn.substr(0, last_drawn.find('\r'));
    // Compared up to the end of the screen text, so nothing may follow the clearing. There must be
    // as many blanks as characters drawn: fewer would leave the end of the line standing.
    EXPECT_EQ(last_drawn, drawn + "\r" + std::string(drawn.size(), ' ') + "\r");
}

TEST_F(TabcheckProgress, WhereStandardOutputIsTheTerminalTooTheLinesStayClean)
{
    lay_out_many();
    RunOptions options;
    // Progress and table lines now share one screen, so the progress line has to be cleared before
    // a table's line is printed, or its tail would show behind the shorter text.
    options.terminal = Terminal::all;

    const RunResult run = run_program(tabcheck_path(), {"-q", "many"}, dir(), options);

    EXPECT_EQ(run.status, 0);
    // Each table's line begins where the progress line was cleared.
    std::string clear = "\r";
    // 26 blanks between two carriage returns, the length of the first progress line.
    clear.append(std::string("tabcheck: 0 of 1000 tables").size(), ' ').append("\r");
    // T1000 is the first table in path order, so its line must come right after the first progress
    // line is cleared. A failure prints just the first 300 characters, as the screen holds a
    // thousand lines.
    EXPECT_NE(run.screen.find(clear + "many/T1000.DBF: sound\n"), std::string::npos) << run.screen.substr(0, 300);
    // The closing line ends the screen: the progress line must not be drawn again after it.
    EXPECT_EQ(run.screen.substr(run.screen.size() - THOUSAND_CLOSING.size()), THOUSAND_CLOSING);
}

TEST_F(TabcheckProgress, NoneWhereStandardErrorIsNoTerminal)
{
    lay_out_many();
    // No terminal is set in the options, so standard error is captured as a plain stream in both
    // runs.
    const RunResult brief = run_program(tabcheck_path(), {"-q", "many"}, dir());
    const RunResult lines = run_program(tabcheck_path(), {"many"}, dir());
    EXPECT_EQ(brief.err, "");
    // The banner and nothing else: neither progress text nor a carriage return may reach a log.
    EXPECT_EQ(lines.err, CHECK_BANNER);
    // -q changes standard error alone when many tables are checked; the lines on standard output
    // are the same.
    EXPECT_EQ(lines.out, brief.out);
}

}  // namespace
}  // namespace tabkit::test
