// tabrescue over many tables: each operand a table or a folder walked for the
// tables under it, each table rescued on its own, with its own plan and its
// own undo file, and one line each: its state as tabcheck's brief line gives
// it, then "rescued" or "left alone: WHY". A table that cannot be read or
// written is a line of its own; the run goes on to the next.
#pragma once

#include "command_line.h"

namespace tabkit {

// Gives the exit status: the worst of the tables' at the end of the run.
int rescue_many(const Command& command);

}  // namespace tabkit
