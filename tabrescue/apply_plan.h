// Writing a rescue into the table and taking it back: the undo file made and
// put on the disk before the table's first byte changes.
#pragma once

#include <cstdio>
#include <string>

#include "undo_file.h"

namespace tabkit {

// Makes the undo file, which must not exist yet, and puts it on the disk; a
// failure removes what was written of it and ends the run.
void write_undo_file(const std::string& undo, const UndoRecord& record);

// The changes in their order: overwrites, then a removal, then an append,
// each checked, the table put on the disk at the end.
void apply_changes(std::FILE* table, const std::string& name, const std::string& undo,
                   const std::vector<Change>& changes);

// Reads and checks the undo file; a missing or damaged one ends the run.
UndoRecord read_undo_file(const std::string& undo);

// True when every byte the rescue touched holds either what it wrote or what
// was there before (a rescue cut off halfway), and the size is one the rescue
// passed through.
bool table_holds_rescue(std::FILE* table, const std::string& name, const UndoRecord& record);

// Puts back every byte and the size the table had before the rescue.
void restore_table(std::FILE* table, const std::string& name, const UndoRecord& record);

}  // namespace tabkit
