// The words of the printed command lines: a POSIX shell takes each name
// literally, and the salvage file is named after the table.
#include <gtest/gtest.h>

#include "command_word.h"
#include "verdict_report.h"

namespace tabkit {
namespace {

TEST(ShellWord, QuotesAllButPlainNamesAndNeverStartsWithADash)
{
    EXPECT_EQ(shell_word("ORDERS.DBF"), "ORDERS.DBF");
    EXPECT_EQ(shell_word("data/old-2024_v1.dbf"), "data/old-2024_v1.dbf");
    EXPECT_EQ(shell_word("my table.dbf"), "'my table.dbf'");
    EXPECT_EQ(shell_word("x;rm -rf ~.dbf"), "'x;rm -rf ~.dbf'");
    EXPECT_EQ(shell_word("$(reboot).dbf"), "'$(reboot).dbf'");
    EXPECT_EQ(shell_word("it's.dbf"), "'it'\\''s.dbf'");
    EXPECT_EQ(shell_word("-s0.DBF"), "./-s0.DBF");
    EXPECT_EQ(shell_word("-n x.dbf"), "'./-n x.dbf'");
    EXPECT_EQ(shell_word("C:\\DATA.DBF"), "'C:\\DATA.DBF'");
    EXPECT_EQ(shell_word("7?.DBF"), "'7?.DBF'");
}

TEST(SalvageName, ReplacesTheExtension)
{
    EXPECT_EQ(salvage_name("ORDERS.DBF"), "ORDERS_SALVAGE.DBF");
    EXPECT_EQ(salvage_name("data/orders.dbf"), "data/orders_SALVAGE.DBF");
    EXPECT_EQ(salvage_name("old.dir/ORDERS"), "old.dir/ORDERS_SALVAGE.DBF");
    EXPECT_EQ(salvage_name("dir/.hidden"), "dir/.hidden_SALVAGE.DBF");
}

}  // namespace
}  // namespace tabkit
