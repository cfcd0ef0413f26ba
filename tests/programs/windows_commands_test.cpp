// On Windows tabcheck prints its command lines for cmd.exe, and tabrescue's
// writes (the undo file on the disk, the table cut and grown) go through the
// Windows calls: both run here under wine.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "run_program.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

class WindowsCommands : public ScratchTest {
protected:
    void SetUp() override
    {
        if (!runs_windows_programs()) {
            GTEST_SKIP() << "the command lines for cmd.exe are printed by the Windows programs only";
        }
        ScratchTest::SetUp();
    }
};

TEST_F(WindowsCommands, TabcheckPrintsThemForCmd)
{
    write("MY TABLE.DBF", cut(people_table(), 129 + 22 + 9));
    const RunResult run = run_program(tabcheck_path(), {"MY TABLE"}, dir());
    EXPECT_EQ(run.status, 1);
    const auto at = run.out.find("\t        verdict: not sound\n");
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(at),
              "\t        verdict: not sound\n"
              "\tThe header is sound but for its record count, and a partial record ends\n"
              "\tthe file. Rescue it with:\n"
              "\t\ttabrescue \"MY TABLE.DBF\"\n"
              "\tor by hand:\n"
              "\t\ttabmend \"MY TABLE.DBF\" \"MY TABLE.DBF\" ?\n"
              "\t\t(then cut \"MY TABLE.DBF\" to 151 bytes\n"
              "\t\t and append the end-of-file marker, as tabrescue does)\n"
              "\tThen check again: tabcheck \"MY TABLE.DBF\"\n");
}

TEST_F(WindowsCommands, TabrescueCutsAndUndoes)
{
    // A count to write, a partial record to remove, a marker to append; then all of it back.
    const Bytes damaged = cut(people_table(), 129 + 22 + 9);
    write("T.DBF", damaged);
    const RunResult run = run_program(tabrescue_path(), {"--yes", "T"}, dir());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_BYTES_EQ(read("T.DBF"), with_byte(cut(people_table(), 129 + 22), 4, 1) + Bytes{0x1A});
    EXPECT_TRUE(exists("T.DBF.undo"));
    EXPECT_EQ(run_program(tabrescue_path(), {"--yes", "T"}, dir()).status, 2) << "an undo file is there";

    const RunResult undo = run_program(tabrescue_path(), {"--undo", "T"}, dir());
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_BYTES_EQ(read("T.DBF"), damaged);
    EXPECT_FALSE(exists("T.DBF.undo"));
}

}  // namespace
}  // namespace tabkit::test
