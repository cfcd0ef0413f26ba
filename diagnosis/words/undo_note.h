// The undo file that tabrescue leaves beside a table, and the two ways out of
// it, as tabcheck and tabrescue both speak of them.
#pragma once

#include <string>

#include "companion_files.h"

namespace tabkit {

// "tabrescue --undo T takes the rescue back; removing T.undo keeps it", the
// command for the host's shell.
std::string undo_ways_out(const std::string& table_name);

// tabcheck's note of an undo file beside the table: "an undo file of an
// earlier rescue lies beside it: " and the ways out.
std::string undo_beside_note(const std::string& table_name);

}  // namespace tabkit
