// The words of the printed command lines: a POSIX shell takes each name
// literally, and the salvage file is named after the table.
#include <cstdio>
#include <cstdlib>
#include <string>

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

#ifndef _WIN32
// Control bytes and bytes of no UTF-8 character in $'...', as octal escapes;
// text, a quote and a backslash around them as the shell reads them there.
TEST(ShellWord, WritesBytesThatAreNoTextAsOctalEscapes)
{
    EXPECT_EQ(shell_word("a\x1B[31m\r\b\a\nb.dbf"), "$'a\\033[31m\\015\\010\\007\\012b.dbf'");
    EXPECT_EQ(shell_word("caf\xE9.dbf"), "$'caf\\351.dbf'");
    EXPECT_EQ(shell_word("it's\t\\x.dbf"), "$'it\\'s\\011\\\\x.dbf'");
    EXPECT_EQ(shell_word("-\x7F.dbf"), "$'./-\\177.dbf'");
    // U+009B, a terminal's CSI in UTF-8; U+00E9 is text and stays.
    EXPECT_EQ(shell_word("\xC2\x9B" "2J caf\xC3\xA9"), "$'\\302\\2332J caf\xC3\xA9'");
    EXPECT_EQ(shell_word("caf\xC3\xA9 x.dbf"), "'caf\xC3\xA9 x.dbf'");
}

// The word pasted into bash names the very bytes again.
TEST(ShellWord, PastedIntoBashNamesTheSameBytes)
{
    if (std::system("bash -c true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no bash here";
    }
    for (const std::string& name : {std::string("a\x1B[31m\r\b\a\nb.dbf"), std::string("caf\xE9 it's \\x41.dbf"),
                                   std::string("\x01\x7F\xC2\x9B-x.dbf"), std::string("-\t.dbf")}) {
        SCOPED_TRACE(shell_word(name));
        // The line as a user pastes it, read by bash itself.
        const std::string script = ::testing::TempDir() + "pasted.sh";
        std::FILE* file = std::fopen(script.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::string line = "printf %s " + shell_word(name) + "\n";
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
        std::FILE* pipe = popen(("bash " + script).c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string got;
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            got.append(buffer, n);
        }
        EXPECT_EQ(pclose(pipe), 0);
        EXPECT_EQ(got, name[0] == '-' ? "./" + name : name);
    }
}
#endif

TEST(SalvageName, ReplacesTheExtension)
{
    EXPECT_EQ(salvage_name("ORDERS.DBF"), "ORDERS_SALVAGE.DBF");
    EXPECT_EQ(salvage_name("data/orders.dbf"), "data/orders_SALVAGE.DBF");
    EXPECT_EQ(salvage_name("old.dir/ORDERS"), "old.dir/ORDERS_SALVAGE.DBF");
    EXPECT_EQ(salvage_name("dir/.hidden"), "dir/.hidden_SALVAGE.DBF");
}

}  // namespace
}  // namespace tabkit
