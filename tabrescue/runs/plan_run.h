// The end of a run that offers a plan of changes to the table: the question,
// the undo file, the writes, and the check that follows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_changes.h"
#include "command_line.h"
#include "file_pair.h"

namespace tabkit {

// Applies `changes` when told (--yes, or y at a terminal), the undo file
// first; gives the run's exit status once it is finished.
// With `companions`, the files beside the table it changes or makes too.
int apply_when_told(FilePair& files, const Command& command, const std::string& undo, std::int64_t file_size,
                    const std::vector<Change>& changes, const std::vector<FilePlan>& companions = {});

}  // namespace tabkit
