// The rescue tabcheck prints, taken apart and run as a user pastes it into sh.
#pragma once

#include <string>
#include <vector>

#include "run_program.h"

namespace tabkit::test {

// The command lines of one rescue tabcheck prints, with the answers the
// interactive tabglean needs.
struct PrintedRescue {
    std::vector<std::string> commands;
    std::string answers;
};

// The first rescue by hand, or where none is printed, the sound table's
// "tabrescue T SOUND": the one-step tabrescue line is left out.
PrintedRescue printed_rescue(const std::string& tabcheck_out);

// The one-step line ("tabrescue ..."), or empty where none is printed.
std::string printed_one_step(const std::string& tabcheck_out);

// Runs each command with sh in `directory`, the word SOUND standing for
// `sound_name`, the programs' names for the built ones; stops at the first
// that fails and gives its result.
RunResult run_printed_rescue(const PrintedRescue& rescue, const std::string& directory,
                             const std::string& sound_name);

}  // namespace tabkit::test
