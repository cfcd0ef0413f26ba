// tabrescue --undo: the table given back as it was before the rescue.
#pragma once

#include <string>
#include <vector>

#include "file_pair.h"

namespace tabkit {

// Restores the table from its undo file and removes the undo file; gives the
// exit status.
int undo_rescue(FilePair& files, const std::string& table);

// The same over many names and folders: every rescue whose undo file is
// there taken back, a line for each table, a closing line that counts them;
// 2 where one was left alone, else 0.
int undo_many(FilePair& files, const std::vector<std::string>& operands);

}  // namespace tabkit
