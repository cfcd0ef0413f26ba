// What tabcheck and tabrescue tell a user to do where the table's own
// evidence gives no rescue: the commands that may still rescue it, each with
// the case it fits, so that no advice ends where it began.
#pragma once

#include <string>

#include "verdict.h"

namespace tabkit {

// Where a sound table of the same structure usually comes from: two lines.
extern const char* const SOUND_TABLE_ORIGIN;

// `lead` (a whole line), then `tabrescue TABLE SOUND` and where such a table
// comes from; `table` is the table's name as the shell takes it.
std::string sound_table_steps(const char* lead, const std::string& table);

// The next steps where no rescue follows from the table's own evidence (the
// obstacles of no route, and lost descriptors that the records' values
// rebuild): whole lines, or none where nothing is left to try. Where damaged
// records are the obstacle and a salvage keeps whole ones, --salvage comes
// first; where the first descriptors are lost, --rebuild.
std::string next_steps(const RescueChoice& rescue, const std::string& table);

}  // namespace tabkit
