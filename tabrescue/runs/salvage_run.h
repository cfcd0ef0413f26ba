// tabrescue --salvage NEW TABLE [SOUND]: the table is only read; NEW gets the
// rescued header and every whole record, in order, re-aligned past inserted
// or lost bytes, and NEW.rejects every stretch left out, with its offset in
// the table, so that nothing is thrown away.
#pragma once

#include "command_line.h"
#include "file_pair.h"
#include "judged_table.h"

namespace tabkit {

// The name of the file that holds what a salvage into `salvage_to` left out.
std::string rejects_name(const std::string& salvage_to);

// Refuses a NEW or NEW.rejects that is there already; ends the run.
void refuse_existing_salvage(const Command& command);

// From the verdict on the table on; gives the run's exit status.
int salvage_table(FilePair& files, const Command& command, const JudgedTable& judged);

}  // namespace tabkit
