// tabrescue --undo: the table given back as it was before the rescue.
#pragma once

#include <string>

#include "file_pair.h"

namespace tabkit {

// Restores the table from its undo file and removes the undo file; gives the
// exit status.
int undo_rescue(FilePair& files, const std::string& table);

}  // namespace tabkit
