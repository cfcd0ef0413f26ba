// The undo file: every byte range a rescue overwrites or removes, as it was and
// as the rescue leaves it, and the table's size before and after. Its bytes
// are built and taken apart here, and written and read here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "byte_changes.h"
#include "file_sums.h"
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
    FileSums sums = {};
};

// The formats: 1 the table alone, 2 the files beside it too, 3 both with the
// checksums of every file before and after the rescue. Undo files of the first
// two lie on users' disks and still read; a rescue writes the third.
inline constexpr int UNDO_FORMAT = 3;

struct UndoRecord {
    std::int64_t original_size = 0;
    std::int64_t rescued_size = 0;
    std::vector<Change> changes;  // reasons are not kept
    std::vector<CompanionUndo> companions = {};
    FileSums sums = {};
    int format = UNDO_FORMAT;
};

// A file's part of the record, as a record of its own.
inline UndoRecord file_record(const CompanionUndo& companion, int format)
{
    return UndoRecord{companion.original_size, companion.rescued_size, companion.changes, {}, companion.sums, format};
}

// In the record's format: the first and the second only for the tests of
// the undo files that older rescues left.
ByteBlock encode_undo(const UndoRecord& record);

// False where the bytes are no whole undo file: cut short, or changed since.
bool decode_undo(std::span<const std::uint8_t> bytes, UndoRecord& record);

// The undo file is written under this name first, put on the disk, and only
// then given its own: a run cut off leaves this one, never a part of an undo file.
std::string partial_undo_name(const std::string& undo);

// Makes the undo file, which must not exist yet, and puts it on the disk; a
// failure removes what was written of it and ends the run.
void write_undo_file(const std::string& undo, const UndoRecord& record);
// The same with the failure noted, for a run that goes on to other tables.
bool write_undo_file_noting(const std::string& undo, const UndoRecord& record, FileProblem& problem);

// Reads and checks the undo file; a missing or damaged one ends the run.
UndoRecord read_undo_file(const std::string& undo);

// The undo file is there and holds no byte: a rescue cut off after making it
// and before writing it, which older runs could leave; no byte of the table
// had changed then, since the undo file is on the disk before the first one.
bool undo_file_is_empty(const std::string& undo);

// A partial undo file that a run cut off left: empty, or beginning as an
// undo file does, so that nothing of another kind is taken for one.
bool is_left_partial_undo(const std::string& partial);

// A file of the partial undo file's name that is no part of an undo file
// ends the run, before a plan is shown: it is no rescue's to remove.
void refuse_foreign_partial_undo(const std::string& undo);

// What a rescue cut off before its first change leaves, removed with a line
// that says so: an empty undo file, a partial one. Called with the table
// held, so that no other rescue of it is writing them, and only once the
// plan is to be applied, so that a run that changes nothing removes nothing.
void remove_cut_off_undo(const std::string& undo);

}  // namespace tabkit
