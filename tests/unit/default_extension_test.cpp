// The default extension: the name the rule builds from an argument, and the
// file that name opens where a folder holds the table under another case of
// its extension (on a host that tells cases apart).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "default_extension.h"
#include "table_fixture.h"

namespace tabkit {
namespace {

struct NameCase {
    const char* argument;
    const char* name;                  // what the rule builds
    std::vector<const char*> files;    // what the folder holds
    const char* opened;                // the file the name opens: the rule's unless a case variant is the one
};

class DefaultExtension : public test::ScratchTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DefaultExtension, BuildsName)
{
    EXPECT_EQ(apply_default_extension(GetParam().argument), GetParam().name);
}

TEST_P(DefaultExtension, OpensTheOneCaseVariantWhereTheNameIsMissing)
{
    const NameCase& c = GetParam();
    std::filesystem::create_directory(path("sub"));
    for (const char* file : c.files) {
        std::ofstream(path(file)) << "table";
    }
    // In a folder of the test's own: the argument with the folder in front.
    const std::string folder = dir() + "/";
    EXPECT_EQ(table_file_name(folder + c.argument), folder + c.opened);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DefaultExtension,
    ::testing::Values(NameCase{"DATA", "DATA.DBF", {}, "DATA.DBF"},
                      NameCase{"data", "data.DBF", {}, "data.DBF"},
                      NameCase{"DATA.TXT", "DATA.TXT", {}, "DATA.TXT"},
                      NameCase{"DATA.", "DATA.", {}, "DATA."},
                      NameCase{"C:DATA", "C:DATA.DBF", {}, "C:DATA.DBF"},
                      NameCase{"C:\\OLD.DIR\\DATA", "C:\\OLD.DIR\\DATA.DBF", {}, "C:\\OLD.DIR\\DATA.DBF"},
                      NameCase{"..\\DATA", "..\\DATA.DBF", {}, "..\\DATA.DBF"},
                      NameCase{"C:\\DIR\\DATA.X", "C:\\DIR\\DATA.X", {}, "C:\\DIR\\DATA.X"},
                      NameCase{"OLD.DIR/DATA", "OLD.DIR/DATA", {}, "OLD.DIR/DATA"},
                      NameCase{"", ".DBF", {}, ".DBF"},
                      NameCase{"DIR\\", "DIR\\.DBF", {}, "DIR\\.DBF"},
                      // The case of the extension, where the rule adds it.
                      NameCase{"stale", "stale.DBF", {"stale.DBF"}, "stale.DBF"},
                      NameCase{"stale", "stale.DBF", {"stale.dbf"}, "stale.dbf"},
                      NameCase{"stale", "stale.DBF", {"stale.Dbf"}, "stale.Dbf"},
                      NameCase{"stale", "stale.DBF", {"stale.DBF", "stale.dbf"}, "stale.DBF"},
                      NameCase{"stale", "stale.DBF", {}, "stale.DBF"},
                      NameCase{"stale", "stale.DBF", {"stale.dbf", "stale.Dbf"}, "stale.DBF"},
                      NameCase{"stale", "stale.DBF", {"STALE.dbf", "Stale.DBF"}, "stale.DBF"},
                      NameCase{"stale", "stale.DBF", {"stale.dbt", "stale.dbf.undo"}, "stale.DBF"},
                      NameCase{"sub/stale", "sub/stale.DBF", {"sub/stale.dbf", "stale.DBF"}, "sub/stale.dbf"},
                      NameCase{"stale.DBF", "stale.DBF", {"stale.dbf"}, "stale.DBF"},
                      NameCase{"stale.dbf", "stale.dbf", {"stale.DBF"}, "stale.dbf"}));

}  // namespace
}  // namespace tabkit
