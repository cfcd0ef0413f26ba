// tabrescue --rebuild TABLE: the run that rebuilds lost field descriptors.
#pragma once

#include <string>

#include "command_line.h"
#include "file_pair.h"
#include "judged_table.h"

namespace tabkit {

// From the verdict on the table on; gives the run's exit status.
int rebuild_table(FilePair& files, const Command& command, const std::string& undo, const JudgedTable& judged);

}  // namespace tabkit
