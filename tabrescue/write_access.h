// Whether a plan can be applied at all, found out before it is shown: the
// table opened for writing, and room for the undo file in its folder.
#pragma once

#include <string>

#include "file_problem.h"

namespace tabkit {

// Opens the table again, as the run's damaged file, for reading and writing,
// and makes sure a file can be made beside it; either failing ends the run
// with the system's reason, before a byte is changed or a plan is offered.
void open_for_rescue(const std::string& table, const std::string& undo);
// The same with the failure noted, for a run that goes on to other tables.
bool open_for_rescue_noting(const std::string& table, const std::string& undo, FileProblem& problem);

}  // namespace tabkit
