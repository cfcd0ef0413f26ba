// tabrescue --code-page PAGE TABLE: byte 29 set to the page's mark, the .cpg
// beside the table written or rewritten where the page has no mark or where
// one is there, with the plan and the undo file as for any rescue.
#pragma once

#include <string>

#include "command_line.h"
#include "file_pair.h"
#include "judged_table.h"

namespace tabkit {

// The run's exit status once it is finished.
int set_code_page(FilePair& files, const Command& command, const std::string& undo, const JudgedTable& judged);

}  // namespace tabkit
