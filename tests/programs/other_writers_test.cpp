// tabrescue beside another program that writes to the table: the table is
// held from the first read to the last write, and a plan is applied only to
// the bytes it was made from; nothing another program wrote is ever lost.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "program_pages.h"
#include "run_program.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

// A count to write, a partial record to remove, a marker to append.
Bytes cut_short()
{
    return cut(people_table(), 129 + 22 + 9);
}

Bytes cut_short_rescued()
{
    return with_byte(cut(people_table(), 129 + 22), 4, 1) + Bytes{0x1A};
}

// A record another program appends: its number in the name, so that each is told apart.
Bytes appended_record(int number)
{
    std::string name = " NEW" + std::to_string(number);
    name.resize(11, ' ');
    return bytes_of(name + " 2520000101");
}

// Asks for a whole-file lock for writing as an application would (fcntl,
// not waiting); true where it is granted. The lock goes with the descriptor.
bool write_lock_granted(const std::string& name)
{
    const int descriptor = open(name.c_str(), O_RDWR);
    if (descriptor < 0) {
        return false;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool granted = fcntl(descriptor, F_SETLK, &lock) == 0;
    close(descriptor);
    return granted;
}

void append_unlocked(const std::string& name, const Bytes& bytes)
{
    const int descriptor = open(name.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(descriptor);
}

void overwrite_unlocked(const std::string& name, long offset, const Bytes& bytes)
{
    const int descriptor = open(name.c_str(), O_WRONLY);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(pwrite(descriptor, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    close(descriptor);
}

class OtherWriters : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        if (runs_windows_programs()) {
            GTEST_SKIP() << "the share mode of the Windows build is no lock that wine shows a POSIX program";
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
        ScratchTest::TearDown();
    }

    // tabrescue on a pseudo-terminal, up to its question; gives what the screen showed.
    std::string start_at_question(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv_text{tabrescue_path()};
        argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& text : argv_text) {
            argv.push_back(text.data());
        }
        argv.push_back(nullptr);
        const std::string directory = dir();
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            termios modes{};
            tcgetattr(0, &modes);
            modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
            tcsetattr(0, TCSANOW, &modes);
            if (chdir(directory.c_str()) != 0) {
                _exit(127);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        return screen_until(APPLY_QUESTION);
    }

    std::string screen_until(const std::string& until)
    {
        std::string seen;
        while (until.empty() || seen.size() < until.size() ||
               seen.compare(seen.size() - until.size(), until.size(), until) != 0) {
            pollfd ready{master_, POLLIN, 0};
            if (poll(&ready, 1, 10000) <= 0) {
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

    // Types the answer; gives what the screen shows until the program ends, and its status.
    std::pair<std::string, int> answer(const std::string& text)
    {
        EXPECT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        const std::string rest = screen_until("");
        const int status = wait_with_limit(pid_, 60, "tabrescue on a terminal");
        pid_ = -1;
        return {rest, status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

    pid_t pid_ = -1;
    int master_ = -1;
};

const std::string CHANGED_SINCE_READ =
    "Unable to rescue, the table has changed since it was read -> T.DBF\n"
    "  nothing was changed; run tabrescue again for a plan of what it holds now\n";

// While the question waits, the table is held: an application's lock is
// refused, so is a second rescue; what a program that takes no lock writes
// meanwhile is found before a byte is applied, where it touches the plan.
TEST_F(OtherWriters, WhileTheQuestionWaitsTheTableIsHeldAndChecked)
{
    struct Case {
        const char* label;
        long offset;       // where the other program writes; -1 appends
        Bytes bytes;
        bool applied;      // the bytes it wrote lie outside the plan
        Bytes table_after;
    };
    const Bytes record = appended_record(1);
    for (const Case& c :
         {Case{"a record appended", -1, record, false, cut_short() + record},
          Case{"a byte the plan changes", 4, Bytes{7}, false, with_byte(cut_short(), 4, 7)},
          Case{"a byte the plan removes", 129 + 22 + 3, Bytes{'#'}, false, with_byte(cut_short(), 129 + 22 + 3, '#')},
          Case{"a byte outside the plan", 130, Bytes{'a'}, true, with_byte(cut_short_rescued(), 130, 'a')}}) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(path("T.DBF.undo"));
        write("T.DBF", cut_short());
        const std::string shown = start_at_question({"T"});
        ASSERT_NE(shown.find(APPLY_QUESTION), std::string::npos) << shown;

        EXPECT_FALSE(write_lock_granted(path("T.DBF").string()));
        const RunResult second = run_program(tabrescue_path(), {"--yes", "T"}, dir());
        EXPECT_EQ(second.status, 2);
        EXPECT_EQ(second.out, "");
        EXPECT_EQ(second.err, RESCUE_BANNER + "Unable to lock, another program is using the table -> T.DBF\n");

        if (c.offset < 0) {
            append_unlocked(path("T.DBF").string(), c.bytes);
        } else {
            overwrite_unlocked(path("T.DBF").string(), c.offset, c.bytes);
        }
        const auto [screen, status] = answer("y\n");
        if (c.applied) {
            EXPECT_EQ(status, 0) << screen;
            EXPECT_TRUE(exists("T.DBF.undo"));
        } else {
            EXPECT_EQ(status, 2);
            EXPECT_EQ(screen, CHANGED_SINCE_READ);
            EXPECT_FALSE(exists("T.DBF.undo"));
        }
        EXPECT_FALSE(exists("T.DBF.undo.partial"));
        EXPECT_BYTES_EQ(read("T.DBF"), c.table_after);
        // Once the run is over, the table is free again.
        EXPECT_TRUE(write_lock_granted(path("T.DBF").string()));
    }
}

// An application that appends a record at a time as dBASE does, over the
// end-of-file marker and in two writes, each record under its lock, while
// `tabrescue --yes` runs again and again: every record it appended is in the
// table at the end, whole and in order, whether the rescue ran or was refused.
TEST_F(OtherWriters, AnAppenderRacingYesLosesNoRecord)
{
    constexpr int RUNS = 20;
    int applied = 0;
    int refused = 0;
    for (int run = 0; run < RUNS; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::filesystem::remove(path("T.DBF.undo"));
        const Bytes table = with_byte(people_table(), 4, 0);
        write("T.DBF", table);
        std::atomic<bool> stop{false};
        std::atomic<int> appended{0};
        const std::string name = path("T.DBF").string();
        std::thread appender([&] {
            const int descriptor = open(name.c_str(), O_RDWR);
            struct flock lock {};
            lock.l_whence = SEEK_SET;
            for (int number = 0; !stop.load() && descriptor >= 0; ++number) {
                lock.l_type = F_WRLCK;
                if (fcntl(descriptor, F_SETLKW, &lock) != 0) {
                    break;
                }
                struct stat info {};
                fstat(descriptor, &info);
                const Bytes record = appended_record(number) + Bytes{0x1A};
                const off_t end = info.st_size - 1;  // over the marker
                if (pwrite(descriptor, record.data(), 11, end) != 11 ||
                    (usleep(50), pwrite(descriptor, record.data() + 11, record.size() - 11, end + 11)) !=
                        static_cast<ssize_t>(record.size() - 11)) {
                    break;
                }
                appended.store(number + 1);
                lock.l_type = F_UNLCK;
                fcntl(descriptor, F_SETLK, &lock);
                usleep(200);
            }
            if (descriptor >= 0) {
                close(descriptor);
            }
        });
        while (appended.load() < 3) {
            usleep(100);
        }
        const RunResult result = run_program(tabrescue_path(), {"--yes", "T"}, dir());
        stop.store(true);
        appender.join();

        const Bytes after = read("T.DBF");
        std::size_t at = 129;
        for (int number = 0; number < appended.load(); ++number) {
            const Bytes record = appended_record(number);
            const auto found = std::search(after.begin() + static_cast<long>(at), after.end(), record.begin(),
                                           record.end());
            ASSERT_NE(found, after.end()) << "record " << number << " of " << appended.load() << " lost\n"
                                          << result.out << result.err;
            at = static_cast<std::size_t>(found - after.begin()) + record.size();
        }
        if (result.status == 2) {
            ++refused;
            EXPECT_NE(result.err.find("Unable to lock, another program is using the table -> T.DBF\n"),
                      std::string::npos)
                << result.err;
            EXPECT_FALSE(exists("T.DBF.undo"));
        } else {
            ++applied;
            EXPECT_TRUE(exists("T.DBF.undo")) << result.out << result.err;
        }
    }
    EXPECT_EQ(applied + refused, RUNS);
    EXPECT_GT(applied, 0) << "the appender held the table at every start";
}

}  // namespace
}  // namespace tabkit::test
