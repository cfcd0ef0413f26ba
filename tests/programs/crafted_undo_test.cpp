// tabrescue --undo against undo files made by hand: whatever one says, an
// undo writes only the table and the memo files a rescue writes beside it,
// only where each is to the byte what the rescue left, and removes only a
// file the rescue made. Anything else is refused and no file changes.
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "program_pages.h"
#include "run_program.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"
#include "undo_file.h"

namespace tabkit::test {
namespace {

const Bytes VICTIM = bytes_of("the user's own words\n");
const Bytes MEMO = Bytes{0, 0, 0, 3} + Bytes(508, 0) + bytes_of("a memo\x1A\x1A");

// The count's rescue of the people table: the 4 bytes at offset 4, with the
// table's checksums before and after.
UndoRecord count_rescue(int format)
{
    UndoRecord record{174, 174, {Change{4, {0, 0, 0, 0}, {2, 0, 0, 0}, "", {}}}};
    record.format = format;
    record.sums = FileSums{fnv1a_64(with_byte(people_table(), 4, 0)), fnv1a_64(people_table())};
    return record;
}

UndoRecord with_companion(UndoRecord record, const CompanionUndo& companion)
{
    record.companions.push_back(companion);
    return record;
}

// A file the undo file says the rescue made, holding `bytes`.
CompanionUndo made(const std::string& name, const Bytes& bytes)
{
    return CompanionUndo{name, true, 0, static_cast<std::int64_t>(bytes.size()), {Change{0, {}, bytes, "", {}}},
                         FileSums{0, fnv1a_64(bytes)}};
}

// A file the undo file says the rescue mended: its first byte, from `was` to what it holds now.
CompanionUndo mended(const std::string& name, const Bytes& now, std::uint8_t was, std::uint64_t sum_after)
{
    return CompanionUndo{name, false, static_cast<std::int64_t>(now.size()), static_cast<std::int64_t>(now.size()),
                         {Change{0, {was}, {now[0]}, "", {}}},
                         FileSums{fnv1a_64(with_byte(now, 0, was)), sum_after}};
}

class CraftedUndo : public ScratchTest {
protected:
    std::map<std::string, Bytes> folder()
    {
        std::map<std::string, Bytes> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir())) {
            found[entry.path().filename().string()] = read(entry.path().filename().string());
        }
        return found;
    }
};

TEST_F(CraftedUndo, IsRefusedAndNoFileChanges)
{
    struct Case {
        const char* label;
        UndoRecord record;
        std::string err;  // behind the banner
        Bytes table = people_table();
        Bytes memo = MEMO;
    };
    const std::string NAMES = "Unable to undo, the undo file names a file no rescue writes -> ";
    const std::string MEMO_CHANGED = "Unable to undo, the file has changed since the rescue -> T.DBT\n";
    for (const Case& c : {
             Case{"another file overwritten", with_companion(count_rescue(2), mended("VICTIM.TXT", VICTIM, 'X', 0)),
                  NAMES + "VICTIM.TXT\n"},
             Case{"another file removed", with_companion(count_rescue(2), made("GONE.TXT", VICTIM)),
                  NAMES + "GONE.TXT\n"},
             Case{"the table itself removed", with_companion(count_rescue(3), made("T.DBF", people_table())),
                  NAMES + "T.DBF\n"},
             Case{"another table's memo file", with_companion(count_rescue(3), made("OTHER.DBT", MEMO)),
                  NAMES + "OTHER.DBT\n"},
             Case{"an index of the table", with_companion(count_rescue(3), made("T.CDX", MEMO)), NAMES + "T.CDX\n"},
             Case{"a memo file it did not make", with_companion(count_rescue(3), made("T.DBT", cut(MEMO, 512))),
                  MEMO_CHANGED},
             Case{"a memo file it did not make, older format", with_companion(count_rescue(2), made("T.DBT", cut(MEMO, 512))),
                  MEMO_CHANGED},
             // A byte the rescue did not touch, changed since: what the undo file says is true of the rest.
             Case{"a memo file changed since", with_companion(count_rescue(3), mended("T.DBT", MEMO, 9, fnv1a_64(MEMO))),
                  MEMO_CHANGED, people_table(), with_byte(MEMO, 514, 'A')},
             Case{"the table changed since", count_rescue(3),
                  "Unable to undo, the table has changed since the rescue -> T.DBF\n", with_byte(people_table(), 131, 'L')},
             Case{"the table grown since", count_rescue(3),
                  "Unable to undo, the table has changed since the rescue -> T.DBF\n", people_table() + Bytes{' '}},
         }) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(dir());
        std::filesystem::create_directories(dir());
        write("T.DBF", c.table);
        write("T.DBT", c.memo);
        write("VICTIM.TXT", VICTIM);
        write("GONE.TXT", VICTIM);
        write("OTHER.DBT", MEMO);
        write("T.CDX", MEMO);
        write("T.DBF.undo", Bytes(encode_undo(c.record)));
        const std::map<std::string, Bytes> before = folder();

        const RunResult run = run_program(tabrescue_path(), {"--undo", "T"}, dir());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, RESCUE_BANNER + c.err);
        EXPECT_EQ(folder(), before);
    }
}

// The same files, the undo file true to them: the memo file it mended goes
// back and the one it made goes; an undo file of the first format, which keeps
// no checksums, still takes back what it holds, checked byte by byte.
TEST_F(CraftedUndo, TrueOnesAreTakenBack)
{
    struct Case {
        const char* label;
        UndoRecord record;
        std::map<std::string, Bytes> after;
        std::string out;
    };
    const std::map<std::string, Bytes> table_back{{"T.DBF", with_byte(people_table(), 4, 0)}, {"VICTIM.TXT", VICTIM}};
    std::map<std::string, Bytes> memo_back = table_back;
    memo_back["T.DBT"] = with_byte(MEMO, 0, 9);
    const std::string RESTORED = "\tRestoring table ....\n\tRestored T.DBF as it was before the rescue\n";
    for (const Case& c : {
             Case{"first format", count_rescue(1), table_back, RESTORED},
             Case{"memo file mended", with_companion(count_rescue(3), mended("T.DBT", MEMO, 9, fnv1a_64(MEMO))),
                  memo_back, RESTORED + "\tRestored T.DBT as it was before the rescue\n"},
             Case{"memo file made", with_companion(count_rescue(3), made("T.DBT", MEMO)), table_back,
                  RESTORED + "\tRemoved T.DBT, which the rescue made\n"},
         }) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(dir());
        std::filesystem::create_directories(dir());
        write("T.DBF", people_table());
        write("T.DBT", MEMO);
        write("VICTIM.TXT", VICTIM);
        write("T.DBF.undo", Bytes(encode_undo(c.record)));
        if (c.record.format == 1) {
            std::filesystem::remove(path("T.DBT"));
        }

        const RunResult run = run_program(tabrescue_path(), {"--undo", "T"}, dir());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, RESCUE_BANNER);
        EXPECT_EQ(folder(), c.after);
    }
}

}  // namespace
}  // namespace tabkit::test
