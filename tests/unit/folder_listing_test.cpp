// The files beside a table looked up among one listing of its folder: by name
// in any case, in the byte order of the names, the folder listed again only
// where the table lies in another.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "folder_listing.h"
#include "table_fixture.h"

namespace tabkit {
namespace {

std::vector<std::string> names_of(const std::vector<const FolderEntry*>& entries)
{
    std::vector<std::string> names;
    for (const FolderEntry* entry : entries) {
        names.push_back(entry->name);
    }
    return names;
}

TEST(FolderListing, TheFolderATableLiesIn)
{
    EXPECT_EQ(table_folder("T.DBF"), ".");
    EXPECT_EQ(table_folder("data/sub/T.DBF"), "data/sub");
    EXPECT_EQ(table_folder("/T.DBF"), "/");
}

class FolderListingTree : public test::ScratchTest {};

TEST_F(FolderListingTree, NamesInAnyCaseInByteOrderListedOncePerFolder)
{
    for (const char* name : {"a/t.dbt", "a/T.DBT", "a/T.Dbt", "a/T.DBT.bak", "a/TT.DBT", "a/t.dbf", "b/T.DBT"}) {
        std::filesystem::create_directories(path(name).parent_path());
        write(name, {0x00});
    }
    FolderListing listing;
    const std::string a = path("a").string();
    EXPECT_EQ(names_of(named_in_any_case(listing, a, "t.DBT")), (std::vector<std::string>{"T.DBT", "T.Dbt", "t.dbt"}));
    EXPECT_EQ(names_of(named_in_any_case(listing, a, "T.FPT")), std::vector<std::string>{});

    // Kept for the next table of the same folder: a file made since is not seen.
    write("a/T.FPT", {0x00});
    EXPECT_EQ(names_of(named_in_any_case(listing, a, "T.FPT")), std::vector<std::string>{});
    EXPECT_EQ(names_of(named_in_any_case(listing, path("b").string(), "t.dbt")), std::vector<std::string>{"T.DBT"});
    EXPECT_EQ(names_of(named_in_any_case(listing, a, "T.FPT")), std::vector<std::string>{"T.FPT"});

    EXPECT_EQ(names_of(named_in_any_case(listing, path("none").string(), "T.DBT")), std::vector<std::string>{});
    EXPECT_EQ(listing.error, ENOENT);
}

}  // namespace
}  // namespace tabkit
