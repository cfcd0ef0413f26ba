// Runs cut off at every write, sync and rename of the files they make: a
// salvage leaves no NEW without its whole rejects and memo copy, a rescue no
// undo file cut short; what they leave is temporary, and the next run removes
// or names it.
#include <cstdio>
#include <filesystem>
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

// Twelve records with memos, the sixth damaged: a salvage writes all three files.
Bytes damaged_memo_table()
{
    Bytes records;
    for (int k = 0; k < 12; ++k) {
        char text[128];
        std::snprintf(text, sizeof text, " name%-6d%10d", k, k % 2 + 1);
        records = records + Bytes(text, text + 21);
    }
    return with_byte(table3_with(0x83, {slot3("NAME", 'C', 10), slot3("NOTE", 'M', 10)}, {}, records, 12, Bytes{0x1A}),
                     97 + 5 * 21, 'X');
}

class CutOffRuns : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        if (runs_windows_programs()) {
            GTEST_SKIP() << "the call-failing shim is preloaded into Linux programs only";
        }
    }

    RunResult rescue(const std::vector<std::string>& arguments, const std::string& fail_call = "")
    {
        RunOptions options;
        options.fail_call = fail_call;
        return run_program(tabrescue_path(), arguments, dir(), options);
    }

    std::map<std::string, Bytes> folder()
    {
        std::map<std::string, Bytes> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir())) {
            found[entry.path().filename().string()] = read(entry.path().filename().string());
        }
        return found;
    }

    void fresh_folder(const std::map<std::string, Bytes>& files)
    {
        std::filesystem::remove_all(dir());
        std::filesystem::create_directories(dir());
        for (const auto& [name, bytes] : files) {
            write(name, bytes);
        }
    }
};

bool is_partial(const std::string& name)
{
    const std::string suffix = ".partial";
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Killed at each write, sync and rename in turn: NEW is there only with the
// whole of the rest; every other file it left is a partial one, which the
// next salvage names and does not touch.
TEST_F(CutOffRuns, ASalvageKilledAnywhereLeavesNoNewWithoutItsRest)
{
    const std::map<std::string, Bytes> table{{"T.DBF", damaged_memo_table()}, {"T.DBT", dbt_iii()}};
    fresh_folder(table);
    ASSERT_EQ(rescue({"--salvage", "NEW", "T"}).status, 0);
    const std::map<std::string, Bytes> whole = folder();
    ASSERT_EQ(whole.size(), 5U);

    int kills = 0;
    for (const std::string call : {"fwrite", "fsync", "rename"}) {
        for (int n = 1; n < 40; ++n) {
            const std::string fault = call + ":" + std::to_string(n) + ":kill";
            SCOPED_TRACE(fault);
            fresh_folder(table);
            const RunResult run = rescue({"--salvage", "NEW", "T"}, fault);
            if (run.status == 0) {
                EXPECT_EQ(folder(), whole);
                break;  // no such call left to kill it at
            }
            ++kills;
            ASSERT_EQ(run.status, -1) << run.err;
            const std::map<std::string, Bytes> left = folder();
            EXPECT_EQ(left.at("T.DBF"), table.at("T.DBF"));
            EXPECT_EQ(left.at("T.DBT"), table.at("T.DBT"));
            std::vector<std::string> partial;
            std::string first_final;
            for (const auto& [name, bytes] : left) {
                if (is_partial(name)) {
                    partial.push_back(name);
                } else if (!table.contains(name)) {
                    // Under its own name only whole, and NEW only with the rest.
                    EXPECT_EQ(bytes, whole.at(name)) << name;
                    if (first_final.empty() || name == "NEW.DBF.rejects") {
                        first_final = name;
                    }
                }
            }
            if (left.contains("NEW.DBF")) {
                EXPECT_TRUE(left.contains("NEW.DBF.rejects") && left.contains("NEW.DBT"));
            }
            if (partial.empty() && first_final.empty()) {
                continue;
            }
            // The next run removes nothing it did not make this time: it names what is there.
            const RunResult next = rescue({"--salvage", "NEW", "T"});
            EXPECT_EQ(next.status, 2);
            EXPECT_EQ(next.out, "");
            if (!first_final.empty()) {
                const std::string named = left.contains("NEW.DBF") ? "NEW.DBF" : first_final;
                EXPECT_EQ(next.err, RESCUE_BANNER + "Unable to salvage into a file that is there -> " + named + "\n");
            } else {
                // NEW's first, then the rest in the order they are written.
                const std::string named = left.contains("NEW.DBF.partial")           ? "NEW.DBF.partial"
                                          : left.contains("NEW.DBF.rejects.partial") ? "NEW.DBF.rejects.partial"
                                                                                     : "NEW.DBT.partial";
                EXPECT_EQ(next.err, RESCUE_BANNER + "Unable to salvage while a salvage cut off left a file -> " +
                                        named + "\n  it holds no whole salvage: removing it lets this one be written\n");
            }
            EXPECT_EQ(folder(), left);
        }
    }
    // Each file's writes, its sync, and the three renames.
    EXPECT_GE(kills, 8);
}

// The folder that holds the new names fails to go to the disk: no salvage,
// status 2, and none of its files left.
TEST_F(CutOffRuns, ASalvageWhoseFolderCannotBeSyncedFails)
{
    const std::map<std::string, Bytes> table{{"T.DBF", damaged_memo_table()}, {"T.DBT", dbt_iii()}};
    fresh_folder(table);
    // The three files' syncs, then the folder's.
    const RunResult run = rescue({"--salvage", "NEW", "T"}, "fsync:4");
    EXPECT_EQ(run.status, 2);
    const std::string end = "Unable to write the salvage -> NEW.DBF\n  Input/output error\n";
    ASSERT_GE(run.err.size(), end.size());
    EXPECT_EQ(run.err.substr(run.err.size() - end.size()), end);
    EXPECT_EQ(run.out.find("Checking"), std::string::npos) << run.out;
    EXPECT_EQ(folder(), table);
}

const std::string EMPTY_UNDO_REMOVED =
    "\tRemoved T.DBF.undo: it held nothing, left by a rescue cut off before it\n"
    "\tchanged a byte\n";
const std::string PARTIAL_UNDO_REMOVED =
    "\tRemoved T.DBF.undo.partial: a part of an undo file, left by a rescue cut\n"
    "\toff before it changed a byte\n";

// The removal is said once the plan is to be applied, right before the undo file is written.
std::string before_undo_written(std::string out, const std::string& line)
{
    const auto at = out.find("\tWriting undo file ....\n");
    return at == std::string::npos ? out : out.insert(at, line);
}

// An empty undo file, as older runs left when cut off between making it and
// writing it: the table is as before, and the program removes it and says so.
TEST_F(CutOffRuns, AnEmptyUndoFileIsRemovedWithALine)
{
    const Bytes damaged = with_byte(people_table(), 4, 0);
    fresh_folder({{"T.DBF", damaged}});
    const RunResult plain = rescue({"--yes", "T"});
    ASSERT_EQ(plain.status, 0);

    fresh_folder({{"T.DBF", damaged}, {"T.DBF.undo", {}}});
    const RunResult undo = rescue({"--undo", "T"});
    EXPECT_EQ(undo.status, 0);
    EXPECT_EQ(undo.err, RESCUE_BANNER);
    EXPECT_EQ(undo.out, "\tRemoved T.DBF.undo: it held nothing, left by a rescue cut off before it\n"
                        "\tchanged a byte; T.DBF is as it was before the rescue\n");
    EXPECT_EQ(folder(), (std::map<std::string, Bytes>{{"T.DBF", damaged}}));

    fresh_folder({{"T.DBF", damaged}, {"T.DBF.undo", {}}});
    const RunResult run = rescue({"--yes", "T"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, plain.err);
    EXPECT_EQ(run.out, before_undo_written(plain.out, EMPTY_UNDO_REMOVED));
    EXPECT_BYTES_EQ(read("T.DBF"), people_table());
    EXPECT_TRUE(exists("T.DBF.undo"));

    // A run that changes nothing removes nothing.
    fresh_folder({{"T.DBF", damaged}, {"T.DBF.undo", {}}, {"T.DBF.undo.partial", bytes_of("tabre")}});
    const RunResult dry = rescue({"--dry-run", "T"});
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(dry.out.find("Removed"), std::string::npos) << dry.out;
    EXPECT_EQ(folder(), (std::map<std::string, Bytes>{
                            {"T.DBF", damaged}, {"T.DBF.undo", {}}, {"T.DBF.undo.partial", bytes_of("tabre")}}));
}

// Killed while the undo file is written, synced or named: the table is as it
// was, the undo file's name on nothing, and the next rescue removes the part
// with a line and goes on; a file of that name that no rescue wrote stops it.
TEST_F(CutOffRuns, ARescueKilledAtItsUndoFileLeavesOnlyAPart)
{
    const Bytes damaged = with_byte(people_table(), 4, 0);
    fresh_folder({{"T.DBF", damaged}});
    const RunResult plain = rescue({"--yes", "T"});
    ASSERT_EQ(plain.status, 0);
    const Bytes undo_file = read("T.DBF.undo");

    for (const std::string fault : {"fwrite:1:kill", "fsync:1:kill", "rename:1:kill"}) {
        SCOPED_TRACE(fault);
        fresh_folder({{"T.DBF", damaged}});
        EXPECT_EQ(rescue({"--yes", "T"}, fault).status, -1);
        const std::map<std::string, Bytes> left = folder();
        EXPECT_EQ(left.size(), 2U);
        EXPECT_EQ(left.at("T.DBF"), damaged);
        ASSERT_TRUE(left.contains("T.DBF.undo.partial"));

        const RunResult next = rescue({"--yes", "T"});
        EXPECT_EQ(next.status, 0);
        EXPECT_EQ(next.out, before_undo_written(plain.out, PARTIAL_UNDO_REMOVED));
        EXPECT_EQ(folder(), (std::map<std::string, Bytes>{{"T.DBF", people_table()}, {"T.DBF.undo", undo_file}}));
    }

    const Bytes foreign = bytes_of("notes of my own\n");
    fresh_folder({{"T.DBF", damaged}, {"T.DBF.undo.partial", foreign}});
    const RunResult refused = rescue({"--yes", "T"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, RESCUE_BANNER +
                               "Unable to rescue while a file of that name is there -> T.DBF.undo.partial\n"
                               "  it is no part of an undo file; moving it away lets the rescue write one\n");
    EXPECT_EQ(folder(), (std::map<std::string, Bytes>{{"T.DBF", damaged}, {"T.DBF.undo.partial", foreign}}));
}

// Over many tables the same: what a cut-off rescue left goes where a plan is
// applied, and the table's line says so; a foreign file of the partial undo
// file's name leaves its table alone.
TEST_F(CutOffRuns, ManyTablesRemoveWhatACutOffRescueLeftAndSaySo)
{
    const Bytes damaged = with_byte(people_table(), 4, 0);
    const Bytes foreign = bytes_of("notes of my own\n");
    std::filesystem::create_directories(path("t"));
    write("t/A.DBF", damaged);
    write("t/A.DBF.undo", {});
    write("t/B.DBF", damaged);
    write("t/B.DBF.undo.partial", bytes_of("tabrescue undo fi"));
    write("t/C.DBF", damaged);
    write("t/C.DBF.undo.partial", foreign);
    const RunResult run = rescue({"--yes", "t"});
    const std::string count_off = ": not sound: record count wrong; ";
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, RESCUE_BANNER);
    EXPECT_EQ(run.out, "t/A.DBF" + count_off + "rescued, undo file made anew\n" + "t/B.DBF" + count_off +
                           "rescued, undo file made anew\n" + "t/C.DBF" + count_off +
                           "left alone: a stray .undo.partial\n"
                           "3 tables: 2 sound, 1 not sound, 0 unreadable or not tables\n");
    EXPECT_BYTES_EQ(read("t/A.DBF"), people_table());
    EXPECT_BYTES_EQ(read("t/B.DBF"), people_table());
    EXPECT_BYTES_EQ(read("t/C.DBF"), damaged);
    EXPECT_FALSE(exists("t/B.DBF.undo.partial"));
    EXPECT_BYTES_EQ(read("t/C.DBF.undo.partial"), foreign);
    EXPECT_FALSE(exists("t/C.DBF.undo"));
    EXPECT_GT(read("t/A.DBF.undo").size(), 0U);
}

// Killed while the memo file that --new-memo makes is written or named: it
// never stands under its name cut short, and --undo removes what was written
// of it, and nothing else.
TEST_F(CutOffRuns, AMemoFileMadeAndCutOffIsTakenBackWhole)
{
    const Bytes table = memo_table(0x83);
    // The undo file's write, sync and rename come first, then the folder's and the table's syncs.
    for (const std::string fault : {"fwrite:2:kill", "fsync:4:kill", "rename:2:kill"}) {
        SCOPED_TRACE(fault);
        fresh_folder({{"T.DBF", table}});
        EXPECT_EQ(rescue({"--yes", "--new-memo", "T"}, fault).status, -1);
        EXPECT_FALSE(exists("T.DBT"));
        ASSERT_TRUE(exists("T.DBF.undo"));
        ASSERT_TRUE(exists("T.DBT.partial"));

        const RunResult undo = rescue({"--undo", "T"});
        EXPECT_EQ(undo.status, 0) << undo.err;
        EXPECT_EQ(undo.err, RESCUE_BANNER);
        EXPECT_EQ(undo.out, "\tRestoring table ....\n\tRestored T.DBF as it was before the rescue\n"
                            "\tRemoved T.DBT.partial, which the rescue began\n");
        EXPECT_EQ(folder(), (std::map<std::string, Bytes>{{"T.DBF", table}}));
    }
}

}  // namespace
}  // namespace tabkit::test
