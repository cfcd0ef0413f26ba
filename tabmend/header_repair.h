// The repair itself: the good file's header block, with a new record count,
// written over the start of the bad file.
#pragma once

#include <string>

#include "file_pair.h"

namespace tabkit {

// Runs on the open files of the run's pair; every failure ends the run.
void repair_header(FilePair& files, const std::string& bad_name, const std::string& good_name,
                   const char* count_argument);

}  // namespace tabkit
