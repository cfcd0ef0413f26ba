// tabglean on a pseudo-terminal: what it writes is visible before it waits,
// and both streams reach the screen in the order the program writes them.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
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

class TerminalRun : public ScratchTest {
protected:
    void SetUp() override
    {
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
        while (seen.size() < until.size() || seen.compare(seen.size() - until.size(), until.size(), until) != 0) {
            pollfd ready{master_, POLLIN, 0};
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

}  // namespace
}  // namespace tabkit::test
