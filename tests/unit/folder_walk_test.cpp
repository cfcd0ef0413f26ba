// The order a walk takes the tables of a folder tree in, and which files are
// tables: the pure part on listed entries, then a walk over a real tree.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "folder_walk.h"
#include "table_fixture.h"

namespace tabkit {
namespace {

std::vector<std::string> names_of(const std::vector<FolderEntry>& entries)
{
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

TEST(FolderWalk, TablesByTheirExtensionInAnyCase)
{
    for (const char* name : {"A.DBF", "a.dbf", "a.Dbf", "x.y.dBf", ".dbf"}) {
        EXPECT_TRUE(has_table_extension(name)) << name;
    }
    for (const char* name : {"A.DBT", "A.DBF.undo", "dbf", "A_DBF", "A.DB", ""}) {
        EXPECT_FALSE(has_table_extension(name)) << name;
    }
}

TEST(FolderWalk, TablesAndFoldersInTheByteOrderOfTheirPaths)
{
    const std::vector<FolderEntry> listed{
        {"b.dbf", EntryKind::file},    {"a", EntryKind::folder},      {"a.dbf", EntryKind::file},
        {"B.DBF", EntryKind::file},    {"a-b.dbf", EntryKind::file},  {"notes.txt", EntryKind::file},
        {"l.dbf", EntryKind::link},    {"fifo.dbf", EntryKind::other}, {"z.dbf", EntryKind::folder},
        {"\xC3\xA9.dbf", EntryKind::file}};
    // "a/..." sorts after "a.dbf" and "a-b.dbf" ('/' is 0x2F), a folder named .dbf is a folder,
    // links and other files are left out, a byte past 0x7F sorts last.
    EXPECT_EQ(names_of(walk_order(listed)),
              (std::vector<std::string>{"B.DBF", "a-b.dbf", "a.dbf", "a", "b.dbf", "z.dbf", "\xC3\xA9.dbf"}));
}

class FolderWalkTree : public test::ScratchTest {};

TEST_F(FolderWalkTree, EveryTableBelowOnceAndTheFoldersThatCannotBeListed)
{
    namespace fs = std::filesystem;
    for (const char* table : {"t/b.dbf", "t/a/z.DBF", "t/a.dbf", "t/a/deep/er/x.dbf"}) {
        fs::create_directories(path(table).parent_path());
        write(table, {0x03});
    }
    fs::create_directory_symlink("..", path("t/a/up"));
    fs::create_symlink("b.dbf", path("t/link.dbf"));

    std::vector<std::string> seen;
    FolderWalk walk = start_folder_walk(path("t").string());
    std::string found;
    int error = -1;
    for (WalkStep step; (step = next_in_walk(walk, found, error)) != WalkStep::done;) {
        ASSERT_EQ(step, WalkStep::table);
        EXPECT_EQ(error, 0);
        seen.push_back(fs::relative(found, dir()).string());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"t/a.dbf", "t/a/deep/er/x.dbf", "t/a/z.DBF", "t/b.dbf"}));

    FolderWalk missing = start_folder_walk(path("none").string());
    EXPECT_EQ(next_in_walk(missing, found, error), WalkStep::problem);
    EXPECT_EQ(found, path("none").string());
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(next_in_walk(missing, found, error), WalkStep::done);
}

}  // namespace
}  // namespace tabkit
