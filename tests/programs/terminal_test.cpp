// tabglean on a pseudo-terminal: what it writes is visible before it waits,
// and both streams reach the screen in the order the program writes them.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "shop_fixture.h"
#include "program_pages.h"
#include "run_program.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

class TerminalRun : public ScratchTest {
protected:
    void SetUp() override
    {
        // Runs before the skip because gtest calls TearDown even after a skipped SetUp.
        ScratchTest::SetUp();
        if (runs_windows_programs()) {
            GTEST_SKIP() << "on a pseudo-terminal wine puts a console of its own, with its own "
                            "screen codes, between the program and the screen";
        }
    }

    // With `output_pipe`, standard output goes to a pipe that output_pipe_ reads, as `| tail` has it.
    void start(const std::vector<std::string>& arguments, const std::string& program = tabglean_path(),
               bool output_pipe = false)
    {
        int pipe_ends[2] = {-1, -1};
        if (output_pipe) {
            ASSERT_EQ(pipe(pipe_ends), 0);
        }
        std::vector<std::string> argv_text{program};
        argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& text : argv_text) {
            argv.push_back(text.data());
        }
        argv.push_back(nullptr);
        const std::string directory = dir();

        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            // Plain line feeds and no echo, so the screen holds the program's bytes alone.
            termios modes{};
            tcgetattr(0, &modes);
            modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
            tcsetattr(0, TCSANOW, &modes);
            if (chdir(directory.c_str()) != 0) {
                _exit(127);
            }
            if (output_pipe && (dup2(pipe_ends[1], 1) < 0 || close(pipe_ends[0]) != 0)) {
                _exit(127);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (output_pipe) {
            close(pipe_ends[1]);
            output_pipe_ = pipe_ends[0];
        }
    }

    // What the pipe behind standard output holds now, without waiting for more.
    std::string output_so_far()
    {
        std::string seen;
        for (;;) {
            pollfd ready{output_pipe_, POLLIN, 0};
            if (poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) {
                return seen;
            }
            char buffer[4096];
            const ssize_t got = ::read(output_pipe_, buffer, sizeof buffer);
            if (got <= 0) {
                return seen;
            }
            seen.append(buffer, static_cast<std::size_t>(got));
        }
    }

    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) {
            close(master_);
        }
        if (output_pipe_ >= 0) {
            close(output_pipe_);
        }
        ScratchTest::TearDown();
    }

    // Reads what appears on the screen within `milliseconds`, or until `until` closes it.
    std::string screen_until(const std::string& until, int milliseconds)
    {
        std::string seen;
        // The size test comes first, since the unsigned subtraction would wrap while less text
        // than `until` has arrived.
        while (seen.size() < until.size() || seen.compare(seen.size() - until.size(), until.size(), until) != 0) {
            pollfd ready{master_, POLLIN, 0};
            // The limit starts anew with each chunk, so it bounds the silence and not the whole
            // wait.
            if (poll(&ready, 1, milliseconds) <= 0) {
                break;
            }
            char buffer[4096];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0) {
                break;  // EIO once the program has ended
            }
            seen.append(buffer, static_cast<std::size_t>(got));
        }
        return seen;
    }

    // The program is still running and writes nothing more while it waits.
    void expect_waiting()
    {
        // The marker is not expected on the screen, so the call returns after 300 ms of silence.
        EXPECT_EQ(screen_until("\x01never", 300), "");
        EXPECT_EQ(waitpid(pid_, nullptr, WNOHANG), 0);
    }

    void type(const std::string& text)
    {
        ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    int exit_status()
    {
        const int status = wait_with_limit(pid_, 60, "tabglean on a terminal");
        // The child is reaped; clearing the number keeps TearDown from signalling a process that
        // may have taken it over.
        pid_ = -1;
        return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int output_pipe_ = -1;
};

TEST_F(TerminalRun, QuestionIsShownBeforeEachAnswerIsRead)
{
    write("BAD.DBF", people_with_wrecked_intro());
    start({"BAD", "OUT", "3"});

    EXPECT_EQ(screen_until(QUESTION, 5000), GLEAN_BANNER + GLEAN_START + PEOPLE_LINES[0] + QUESTION);
    expect_waiting();
    // Three fields are accepted and the fourth refused, hence a header of 32 + 3 * 32 + 1 = 129
    // bytes.
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE("question " + std::to_string(i + 1));
        type("y\n");
        EXPECT_EQ(screen_until(QUESTION, 5000), PEOPLE_LINES[i] + QUESTION);
        expect_waiting();
    }
    type("n\n");
    const std::string summary = glean_summary("OUT.DBF", "dBASE III", 129, 3, 22);
    EXPECT_EQ(screen_until(summary, 5000), summary);
    EXPECT_EQ(exit_status(), 0);
    EXPECT_BYTES_EQ(read("OUT.DBF"), header_only3(people_slots()));
}

TEST_F(TerminalRun, PagingPromptFollowsTheTwentiethLineAndTakesOneLine)
{
    // Eight junk bytes stand where the dBASE II intro belongs. With 32 slots of 16 bytes and the
    // terminator the header takes 8 + 512 + 1 = 521 bytes, and a record 1 + 32 * 1 = 33.
    Bytes bad(8, 0xEE);
    std::string first_page;
    std::string rest;
    for (unsigned i = 1; i <= 32; ++i) {
        bad = bad + slot2(std::string("F").append(std::to_string(i)), 'C', 1);
        (i <= 20 ? first_page : rest) += listing_line(i, std::string("F").append(std::to_string(i)), 'C', 1, 0);
    }
    write("BAD.DBF", bad);
    start({"BAD", "OUT", "2"});

    EXPECT_EQ(screen_until(PAGE_PROMPT, 5000), GLEAN_BANNER + GLEAN_START + first_page + PAGE_PROMPT);
    expect_waiting();
    type("\n");
    const std::string summary = glean_summary("OUT.DBF", "dBASE II", 521, 32, 33);
    // The exact match also shows that the remaining 12 lines bring no second prompt.
    EXPECT_EQ(screen_until(summary, 5000), rest + summary);
    EXPECT_EQ(exit_status(), 0);
}

// `tabrescue TABLE | tail`: the plan has reached the pipe when the question
// waits on the terminal, not only once the program ends.
TEST_F(TerminalRun, PlanReachesAPipeBeforeTheQuestionWaits)
{
    const Bytes table = with_byte(people_table(), 4, 0);
    write("C.DBF", table);
    start({"C"}, tabrescue_path(), true);

    EXPECT_EQ(screen_until(APPLY_QUESTION, 5000),
              RESCUE_BANNER + COUNT_ZERO_WARNING + APPLY_QUESTION);
    expect_waiting();
    EXPECT_EQ(output_so_far(), COUNT_ZERO_PLAN);
    type("n\n");
    EXPECT_EQ(exit_status(), 1);
    EXPECT_EQ(output_so_far(), "\tNothing changed.\n");
    EXPECT_BYTES_EQ(read("C.DBF"), table);
}

// The screen a progress line leaves as draw writes it: each text after a
// carriage return, blanks and a return again where it is shorter than the one
// before it, and the line cleared at the end.
std::string progress_screen(const std::vector<std::string>& texts)
{
    std::string screen;
    std::size_t width = 0;
    for (const std::string& text : texts) {
        screen += "\r" + text;
        if (text.size() < width) {
            screen += std::string(width - text.size(), ' ') + "\r" + text;
        }
        width = text.size();
    }
    return texts.empty() ? screen : screen + "\r" + std::string(width, ' ') + "\r";
}

// A table of a GiB (its twelve records, then a hole where the rest would be)
// exported with standard error on a terminal: "tabexport: 0 MiB walked" at
// once, the figures growing, the line cleared before the closing line. How
// many lines a run draws is the clock's (ten a second at most); every byte of
// them is as the texts seen make it.
TEST_F(TerminalRun, ExportShowsItsProgressAndClearsItForTheLastLine)
{
    Bytes table = shop_table();
    table.pop_back();  // no marker: the hole takes the place of records
    write("BIG.DBF", table);
    std::filesystem::resize_file(path("BIG.DBF"), std::uintmax_t{1} << 30);
    start({"BIG", "big.csv"}, tabexport_path());
    const std::string closing = "BIG.DBF -> big.csv: 12 records exported, 26,843,528 left out: "
                                "records 13 to 26,843,540\n";
    const std::string screen = screen_until(closing, 60000);
    EXPECT_EQ(exit_status(), 1);
    const std::string banner = "tabexport (tabkit) 1.0.0\n-- Exports dBASE II/III/IV tables to CSV, JSON Lines and SQLite\n";
    ASSERT_GE(screen.size(), banner.size() + closing.size());
    EXPECT_EQ(screen.substr(0, banner.size()), banner);
    EXPECT_EQ(screen.substr(screen.size() - closing.size()), closing);
    const std::string progress = screen.substr(banner.size(), screen.size() - banner.size() - closing.size());
    // The texts drawn, in order: what stands between returns, but for blanks
    // over a longer text (the same text follows them) and the clearing.
    std::vector<std::string> drawn;
    for (std::size_t at = 0; at < progress.size();) {
        const std::size_t end = std::min(progress.find('\r', at + 1), progress.size());
        const std::string text = progress.substr(at + 1, end - at - 1);
        if (!text.empty() && text.back() != ' ') {
            drawn.push_back(text);
        }
        at = end;
    }
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), "tabexport: 0 MiB walked");
    EXPECT_EQ(progress, progress_screen(drawn));
    // Each text a figure and what the reads were for, the figures growing within a pass.
    long before = -1;
    std::string pass = "walked";
    for (const std::string& text : drawn) {
        long mib = -1;
        char word[16] = {};
        ASSERT_EQ(std::sscanf(text.c_str(), "tabexport: %ld MiB %15s", &mib, word), 2) << text;
        EXPECT_EQ(text, "tabexport: " + std::to_string(mib) + " MiB " + word);
        ASSERT_TRUE(std::string(word) == "walked" || std::string(word) == "searched" ||
                    std::string(word) == "exported") << text;
        if (word != pass) {
            EXPECT_TRUE(pass == "walked" || (pass == "searched" && std::string(word) == "exported")) << text;
            pass = word;
            before = -1;
        }
        EXPECT_GE(mib, before) << text;
        before = mib;
    }
    EXPECT_EQ(read("big.csv").size(), 505U);
}

// A small table on a terminal: no progress line, not a byte of one.
TEST_F(TerminalRun, SmallExportShowsNoProgress)
{
    write("SHOP.DBF", shop_table());
    start({"SHOP", "shop.csv"}, tabexport_path());
    const std::string closing = "SHOP.DBF -> shop.csv: 12 records exported\n";
    EXPECT_EQ(screen_until(closing, 10000),
              "tabexport (tabkit) 1.0.0\n-- Exports dBASE II/III/IV tables to CSV, JSON Lines and SQLite\n" + closing);
    EXPECT_EQ(exit_status(), 0);
}

}  // namespace
}  // namespace tabkit::test
