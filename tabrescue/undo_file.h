// The undo file: every byte range a rescue overwrites or removes, as it was and
// as the rescue leaves it, and the table's size before and after. Its bytes
// are built and taken apart here, and written and read here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "byte_changes.h"
#include "file_problem.h"
#include "undo_note.h"

namespace tabkit {

// A file beside the table that the rescue changed or made: its name without
// a folder, since it lies beside the table wherever the table is named from.
struct CompanionUndo {
    std::string name;
    bool made = false;  // the rescue made it: undoing removes it
    std::int64_t original_size = 0;
    std::int64_t rescued_size = 0;
    std::vector<Change> changes;
};

struct UndoRecord {
    std::int64_t original_size = 0;
    std::int64_t rescued_size = 0;
    std::vector<Change> changes;  // reasons are not kept
    std::vector<CompanionUndo> companions = {};
};

// A file's part of the record, as a record of its own.
inline UndoRecord file_record(const CompanionUndo& companion)
{
    return UndoRecord{companion.original_size, companion.rescued_size, companion.changes, {}};
}

// A record without companions keeps the first format, which undo files on
// users' disks hold; one with them the second, which adds them behind.
ByteBlock encode_undo(const UndoRecord& record);

// False where the bytes are no whole undo file: cut short, or changed since.
bool decode_undo(std::span<const std::uint8_t> bytes, UndoRecord& record);

// Makes the undo file, which must not exist yet, and puts it on the disk; a
// failure removes what was written of it and ends the run.
void write_undo_file(const std::string& undo, const UndoRecord& record);
// The same with the failure noted, for a run that goes on to other tables.
bool write_undo_file_noting(const std::string& undo, const UndoRecord& record, FileProblem& problem);

// Reads and checks the undo file; a missing or damaged one ends the run.
UndoRecord read_undo_file(const std::string& undo);

}  // namespace tabkit
