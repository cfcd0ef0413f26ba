// The undo file: every byte range a rescue overwrites or removes, as it was and
// as the rescue leaves it, and the table's size before and after. Pure: the
// bytes are built and taken apart here, written and read elsewhere.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rescue_plan.h"

namespace tabkit {

struct UndoRecord {
    std::int64_t original_size = 0;
    std::int64_t rescued_size = 0;
    std::vector<Change> changes;  // reasons are not kept
};

// TABLE.undo: the table's full name with ".undo" added.
std::string undo_name(const std::string& table_name);

ByteBlock encode_undo(const UndoRecord& record);

// False where the bytes are no whole undo file: cut short, or changed since.
bool decode_undo(std::span<const std::uint8_t> bytes, UndoRecord& record);

}  // namespace tabkit
