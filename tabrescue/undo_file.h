// The undo file: every byte range a rescue overwrites or removes, as it was and
// as the rescue leaves it, and the table's size before and after. Its bytes
// are built and taken apart here, and written and read here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "byte_changes.h"
#include "undo_note.h"

namespace tabkit {

struct UndoRecord {
    std::int64_t original_size = 0;
    std::int64_t rescued_size = 0;
    std::vector<Change> changes;  // reasons are not kept
};

ByteBlock encode_undo(const UndoRecord& record);

// False where the bytes are no whole undo file: cut short, or changed since.
bool decode_undo(std::span<const std::uint8_t> bytes, UndoRecord& record);

// Makes the undo file, which must not exist yet, and puts it on the disk; a
// failure removes what was written of it and ends the run.
void write_undo_file(const std::string& undo, const UndoRecord& record);

// Reads and checks the undo file; a missing or damaged one ends the run.
UndoRecord read_undo_file(const std::string& undo);

}  // namespace tabkit
