// Writing a rescue into the files beside the table and taking it back: a
// memo file mended in place, or one made anew, which an undo removes.
#pragma once

#include <string>
#include <vector>

#include "byte_changes.h"
#include "undo_file.h"

namespace tabkit {

// A companion's name as the undo file keeps it (no folder), and back beside the table.
std::string file_name_in_folder(const std::string& name);
std::string beside_table(const std::string& table, const std::string& file_name);

// Each file's part of the undo record, its checksums read from it as it is
// now; a read that fails ends the run.
std::vector<CompanionUndo> companion_undo(const std::vector<FilePlan>& plans);

// Right before the plan is applied: each file to change is still what the
// plan was made from, and none to make has come meanwhile; else the run ends
// with nothing changed.
void check_companions_as_planned(const std::vector<FilePlan>& plans);

// A name an undo may touch: the table's own stem with a memo file's
// extension or .cpg, the files a rescue writes beside it.
bool is_rescue_companion(const std::string& table, const std::string& file_name);

// Before a plan is shown: each file to change opens for writing, and none
// to make is there yet; a failure ends the run with the system's reason.
void check_companion_access(const std::vector<FilePlan>& plans);

// Once the undo file is on the disk; a failure ends the run saying that the
// undo file keeps what the files held.
void apply_companion_plans(const std::vector<FilePlan>& plans, const std::string& undo);

// Each file is one the rescue writes, and is what the undo file says the
// rescue left (a file it made, byte for byte); gives the first that is not, or empty.
std::string companion_changed_since(const std::string& table, const UndoRecord& record);

// Puts back each file as it was, and removes those the rescue made; gives
// a line for each, to be printed once the undo is done.
std::vector<std::string> restore_companions(const std::string& table, const UndoRecord& record);

}  // namespace tabkit
