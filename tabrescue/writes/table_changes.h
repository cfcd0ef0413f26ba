// Writing a rescue into the table and taking it back, change by change, each
// write checked and the table put on the disk at the end.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "byte_changes.h"
#include "file_problem.h"
#include "undo_file.h"

namespace tabkit {

// The undo record of a rescue about to be applied, the checksums of the
// table before and after it read from the table as it is; a read that fails is noted.
bool undo_record_noting(std::FILE* table, const std::string& name, std::int64_t size, const std::vector<Change>& changes,
                        std::vector<CompanionUndo> companions, UndoRecord& record, FileProblem& problem);
UndoRecord undo_record(std::FILE* table, const std::string& name, std::int64_t size, const std::vector<Change>& changes,
                       std::vector<CompanionUndo> companions);

// The changes in their order: overwrites, then a removal, then an append. A
// failure ends the run saying that the undo file keeps what the table held.
void apply_changes(std::FILE* table, const std::string& name, const std::string& undo,
                   const std::vector<Change>& changes);
// The same with the failure noted ("Unable to write the rescue into -> "),
// for a run that goes on to other tables; the undo file stays.
bool apply_changes_noting(std::FILE* table, const std::string& name, const std::vector<Change>& changes,
                          FileProblem& problem);

// True when every byte the rescue touched holds either what it wrote or what
// was there before (a rescue cut off halfway), and the size is one the rescue
// passed through.
bool table_holds_rescue(std::FILE* table, const std::string& name, const UndoRecord& record);

// The file is what the undo file says the rescue left: from the third format
// on, its size and checksum those the rescue left, or, for a rescue cut off
// halfway, every byte it touched its own or the one before, and the file an
// undo would leave the one the rescue began from, to the checksum. Older
// formats keep no checksums: only the bytes the undo writes are checked.
bool file_as_rescue_left(std::FILE* file, const std::string& name, const UndoRecord& record);

// Puts back every byte and the size the table had before the rescue.
void restore_table(std::FILE* table, const std::string& name, const UndoRecord& record);

}  // namespace tabkit
