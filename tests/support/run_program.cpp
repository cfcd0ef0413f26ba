#include "run_program.h"

#include "line_widths.h"

#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace tabkit::test {

namespace {

// A file that cannot be opened gives an empty text, not an error.
std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void child_fail(const char* what)
{
    const std::string text = std::string("run_program child: ") + what + "\n";
    (void)!write(2, text.data(), text.size());
    // _exit skips the exit handlers and stream buffers copied from the test process, which would
    // otherwise run or be written a second time.
    _exit(127);
}

// Feeds what is left of `text` into a non-blocking pipe; closes it once all is in.
void feed(int& descriptor, const std::string& text, std::size_t& written)
{
    while (descriptor >= 0 && written < text.size()) {
        const ssize_t got = ::write(descriptor, text.data() + written, text.size() - written);
        if (got < 0) {
            // The pipe is full for now. `written` keeps the position, and the next call goes on
            // from there.
            if (errno == EAGAIN) {
                return;
            }
            written = text.size();  // the program closed its end: the rest is not wanted
            break;
        }
        written += static_cast<std::size_t>(got);
    }
    if (descriptor >= 0) {
        // Closing is what gives the program its end of file, so an empty text closes the pipe on
        // the first call. The -1 tells the caller that nothing is left to close.
        close(descriptor);
        descriptor = -1;
    }
}

// Takes what the terminal shows now; false once it is closed on the program's side.
bool drain(int screen, std::string& seen)
{
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(screen, buffer, sizeof buffer);
        if (got > 0) {
            seen.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        // With nothing to read at the moment the answer is true. End of file or another error,
        // such as the EIO Linux gives once the program's side is closed, makes it false.
        return got < 0 && errno == EAGAIN;
    }
}

// Returns the raw status from waitpid, to be taken apart with WIFEXITED and its kin, or -1 after a
// failed wait or a timeout, both of which also fail the test.
int wait_feeding(int pid, int seconds, const std::string& what, int input, const std::string& text,
                 int screen = -1, std::string* seen = nullptr)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(seconds);
    std::size_t written = 0;
    auto pause = std::chrono::microseconds(100);
    for (;;) {
        // Feeding and draining take turns with the check for the end, so neither a full pipe nor a
        // full terminal buffer can lock parent and child against each other.
        feed(input, text, written);
        if (screen >= 0) {
            drain(screen, *seen);
        }
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // Still open when the program ended before it had taken all its input.
            if (input >= 0) {
                close(input);
            }
            if (screen >= 0) {
                // Takes what the program wrote between the last drain and its end.
                drain(screen, *seen);
            }
            return status;
        }
        if (done < 0 && errno != EINTR) {
            ADD_FAILURE() << "waitpid failed for " << what;
            return -1;
        }
        if (clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Waits without a limit, since SIGKILL cannot be ignored, and so leaves no zombie.
            waitpid(pid, nullptr, 0);
            if (input >= 0) {
                close(input);
            }
            ADD_FAILURE() << what << ": still running after " << seconds << " s, killed";
            return -1;
        }
        // Short runs are waited for closely, long ones without spinning.
        std::this_thread::sleep_for(pause);
        // The pause doubles from 100 microseconds: 200, 400 and so on to 12800, then stays at
        // 20000.
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
}

// Windows writes each line feed of a console text as CR LF.
std::string console_text(std::string text)
{
    if (!runs_windows_programs()) {
        return text;
    }
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before a line feed is dropped; a lone CR stays in the text.
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            plain.push_back(text[i]);
        }
    }
    return plain;
}

// The names a run's lines may hold that are longer than a line allows for:
// its arguments and what its folder holds, by name and by path, each also
// as a POSIX shell quotes it.
void add_names_below(const std::filesystem::path& folder, const std::filesystem::path& top,
                     std::vector<std::string>& names)
{
    std::error_code failed;
    for (std::filesystem::directory_iterator entry(folder, failed), end; !failed && entry != end;
         entry.increment(failed)) {
        names.push_back(entry->path().filename().string());
        names.push_back(entry->path().lexically_relative(top).string());
        if (entry->is_directory(failed) && !entry->is_symlink(failed)) {
            add_names_below(entry->path(), top, names);
        }
        failed.clear();
    }
}

std::vector<std::string> names_of_run(const std::vector<std::string>& arguments, const std::string& directory)
{
    std::vector<std::string> names(arguments);
    add_names_below(directory, directory, names);
    // A table's stem too, as in the salvage's NAME_SALVAGE.DBF.
    for (std::size_t k = 0, listed = names.size(); k < listed; ++k) {
        names.push_back(std::filesystem::path(names[k]).replace_extension().string());
    }
    const std::size_t plain = names.size();
    for (std::size_t k = 0; k < plain; ++k) {
        std::string quoted = "'";
        for (const char c : names[k]) {
            quoted.append(c == '\'' ? "'\\''" : std::string(1, c));
        }
        names.push_back(quoted.append("'"));
    }
    return names;
}

// Every line a person reads fits a terminal of 80 columns: a failure names
// the program, the stream, the line and its width. Lines that are data (a
// JSON report, an export to standard output) are not read as text.
void check_widths(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& directory, const RunResult& result)
{
    const std::string name = std::filesystem::path(program).stem().string();
    if (name != "tabcheck" && name != "tabrescue" && name != "tabexport") {
        return;  // the older programs keep their texts
    }
    bool data_out = false;
    for (const auto& argument : arguments) {
        data_out = data_out || argument == "--json" || (name == "tabexport" && argument == "-");
    }
    const auto names = names_of_run(arguments, directory);
    const std::pair<const char*, const std::string*> streams[] = {
        {"standard output", data_out ? nullptr : &result.out},
        {"standard error", &result.err},
        {"the terminal", &result.screen}};
    for (const auto& [stream, text] : streams) {
        if (text == nullptr) {
            continue;
        }
        for (const auto& line : wide_lines(*text, names)) {
            ADD_FAILURE() << name << ", line " << line.number << " of " << stream << ", is " << line.columns
                          << " columns wide (" << LINE_COLUMNS << " at most):\n" << line.text;
        }
    }
}

}  // namespace

int wait_with_limit(int pid, int seconds, const std::string& what)
{
    // The -1 makes feed do nothing, so this only waits, under the same time limit.
    return wait_feeding(pid, seconds, what, -1, "");
}

bool runs_windows_programs()
{
#ifdef TABKIT_WINE
    // Being built for wine is not enough: the variable must also be set when the tests run.
    return std::getenv("TABKIT_WINE_PREFIX") != nullptr;
#else
    return false;
#endif
}

RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory, const RunOptions& options)
{
    char scratch_template[] = "/tmp/tabkit-run-XXXXXX";
    const char* scratch = mkdtemp(scratch_template);
    if (scratch == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    const std::filesystem::path scratch_dir(scratch);
    const auto in_path = scratch_dir / "stdin";
    const auto out_path = scratch_dir / "stdout";
    const auto err_path = scratch_dir / "stderr";
    {
        std::ofstream in(in_path, std::ios::binary);
        in << options.input;
    }

    int input_pipe[2] = {-1, -1};
    if (options.input_kind == InputKind::pipe && pipe(input_pipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The terminal is set up before the program starts, so that the answers typed
    // in advance wait in its line buffer and are never echoed.
    int screen = -1;
    int terminal = -1;
    if (options.terminal != Terminal::none) {
        if (openpty(&screen, &terminal, nullptr, nullptr, nullptr) != 0) {
            throw std::runtime_error("openpty failed");
        }
        termios modes{};
        tcgetattr(terminal, &modes);
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
        tcsetattr(terminal, TCSANOW, &modes);
        if (!options.input.empty() &&
            ::write(screen, options.input.data(), options.input.size()) != static_cast<ssize_t>(options.input.size())) {
            throw std::runtime_error("typing on the terminal failed");
        }
        fcntl(screen, F_SETFL, O_NONBLOCK);
    }
    // A program that stops reading must not make the test wait, nor end it with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    // The build tree may lie where nobody cannot reach: run a copy from the scratch directory.
    std::string executable = program;
    if (options.as_nobody) {
        executable = (scratch_dir / "program").string();
        std::filesystem::copy_file(program, executable);
        std::filesystem::permissions(scratch_dir, std::filesystem::perms::owner_all |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::group_exec |
                                                      std::filesystem::perms::others_read |
                                                      std::filesystem::perms::others_exec);
    }

    std::vector<std::string> argv_text{program};
#ifdef TABKIT_WINE
    if (runs_windows_programs()) {
        // The Windows build of the same program, started by wine.
        executable = TABKIT_WINE;
        argv_text = {executable, std::string(TABKIT_WINDOWS_PROGRAMS) + "/" +
                                     std::filesystem::path(program).stem().string() + ".exe"};
    }
#endif
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& text : argv_text) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        int in_fd = -1;
        if (options.input_kind == InputKind::pipe) {
            close(input_pipe[1]);
            in_fd = input_pipe[0];
        } else {
            in_fd = open(in_path.c_str(), O_RDONLY);
        }
        std::signal(SIGPIPE, SIG_DFL);
        const int out_fd = options.output_device.empty()
                               ? open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                               : open(options.output_device.c_str(), O_WRONLY);
        const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in_fd < 0 || out_fd < 0 || err_fd < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 ||
            dup2(err_fd, 2) < 0) {
            child_fail("redirect");
        }
        for (const int fd : {in_fd, out_fd, err_fd}) {
            if (fd > 2) {
                close(fd);
            }
        }
        if (terminal >= 0) {
            // The terminal becomes the program's own, as a login shell's is.
            close(screen);
            const bool output = options.terminal == Terminal::input_and_output || options.terminal == Terminal::all;
            const bool error = options.terminal == Terminal::input_and_error || options.terminal == Terminal::all;
            if (setsid() < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0 || dup2(terminal, 0) < 0 ||
                (output && dup2(terminal, 1) < 0) || (error && dup2(terminal, 2) < 0)) {
                child_fail("terminal");
            }
            close(terminal);
        }
        if (options.read_only_mount &&
            (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
             mount(nullptr, directory.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)) {
            const std::string text = std::string("run_program child: read-only mount: ") + std::strerror(errno) + "\n";
            (void)!::write(2, text.data(), text.size());
            _exit(RUN_CANNOT_MOUNT);
        }
        if (chdir(directory.c_str()) != 0) {
            child_fail("chdir");
        }
        if (options.file_size_limit >= 0) {
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                               static_cast<rlim_t>(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (!options.fail_call.empty()) {
            setenv("LD_PRELOAD", FAULT_SHIM_PATH, 1);
            setenv("TABKIT_FAIL", options.fail_call.c_str(), 1);
            // A sanitizer's runtime would otherwise insist on coming first.
            const char* asan = getenv("ASAN_OPTIONS");
            const std::string asan_options =
                std::string(asan == nullptr ? "" : asan) + ":verify_asan_link_order=0";
            setenv("ASAN_OPTIONS", asan_options.c_str(), 1);
        }
        if (options.as_nobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            child_fail("setuid");
        }
        if (runs_windows_programs()) {
            setenv("WINEPREFIX", getenv("TABKIT_WINE_PREFIX"), 1);
            setenv("WINEDEBUG", "-all", 1);
            // Wine reads the Unix names and arguments in the locale's character set.
            setenv("LC_ALL", "C.UTF-8", 1);
        }
        // Last, since nothing can be reported once standard error is gone.
        if ((options.close_input && close(0) != 0) || (options.close_output && close(1) != 0) ||
            (options.close_error && close(2) != 0)) {
            _exit(127);
        }
        execv(executable.c_str(), argv.data());
        child_fail("execv");
    }
    if (options.input_kind == InputKind::pipe) {
        close(input_pipe[0]);
        fcntl(input_pipe[1], F_SETFL, O_NONBLOCK);
    }
    if (terminal >= 0) {
        close(terminal);
    }
    std::string what = program;
    for (const auto& argument : arguments) {
        what += " '" + argument + "'";
    }
    RunResult result;
    const int wait_status = wait_feeding(pid, options.time_limit_seconds, what, input_pipe[1], options.input,
                                         screen, &result.screen);
    if (screen >= 0) {
        close(screen);
    }

    result.status = wait_status >= 0 && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    result.out = console_text(slurp(out_path));
    result.err = console_text(slurp(err_path));
    std::filesystem::remove_all(scratch_dir);
    check_widths(program, arguments, directory, result);
    // Under load wine now and then ends a start with status 1 before the program
    // has run: nothing written, not even the banner that every program writes first.
    static int wine_restarts = 0;
    if (runs_windows_programs() && result.status == 1 && result.out.empty() &&
        result.err.empty() && wine_restarts < 3) {
        std::fprintf(stderr, "run_program: wine did not start %s; starting it again\n",
                     program.c_str());
        ++wine_restarts;
        result = run_program(program, arguments, directory, options);
        --wine_restarts;
    }
    return result;
}

}  // namespace tabkit::test
