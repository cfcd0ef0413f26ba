// Runs a built program in a directory with its streams captured apart.
#pragma once

#include <string>
#include <vector>

namespace tabkit::test {

enum class InputKind {
    file,  // standard input is a regular file holding the text
    pipe,  // standard input is a pipe holding the text, then closed
};

// Which standard streams are a terminal (a pseudo-terminal, echo off, line
// feeds as they are); the others are files as without one.
enum class Terminal { none, input_and_error, input_and_output, all };

struct RunOptions {
    std::string input;                // typed on the terminal where there is one
    InputKind input_kind = InputKind::file;
    bool as_nobody = false;           // drop root rights first, so that file modes bite
    long file_size_limit = -1;        // bytes; writes past it fail (RLIMIT_FSIZE)
    std::string fail_call;            // "NAME:N": the N-th call of NAME fails, "malloc:SIZE" every allocation of SIZE bytes or more (see fault_shim.cpp)
    // Descriptors 0, 1 and 2 closed before the program starts; a closed stream captures nothing.
    bool close_input = false;
    bool close_output = false;
    bool close_error = false;
    std::string output_device;        // standard output goes here (say /dev/full), not captured
    int time_limit_seconds = 60;      // then the program is killed and the test fails
    Terminal terminal = Terminal::none;
    // The directory mounted read-only for the run, in a mount namespace of its
    // own; where that cannot be done (it needs root), the run ends with
    // RUN_CANNOT_MOUNT before the program starts.
    bool read_only_mount = false;
};

inline constexpr int RUN_CANNOT_MOUNT = 125;

struct RunResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;  // each captured where it is not the terminal
    std::string err;
    std::string screen;  // what the streams on the terminal showed, in order
};

// True when the runs start the Windows build of each program under wine, as
// the tests labelled wine do (TABKIT_WINE_PREFIX names the wine prefix).
// Console texts then come back with CR LF turned into LF.
bool runs_windows_programs();

RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& directory, const RunOptions& options = {});

// Waits for `pid` at most `seconds`; kills it and records a test failure
// (naming `what`) once they are up. Gives the wait status, or -1 after a kill.
int wait_with_limit(int pid, int seconds, const std::string& what);

}  // namespace tabkit::test
