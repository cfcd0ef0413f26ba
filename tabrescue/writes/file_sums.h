// The checksums an undo file keeps of each file a rescue touches: of the
// whole file before the rescue and as the rescue leaves it, so that an undo
// touches a file only where it is, to the byte, what the rescue left.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "byte_changes.h"
#include "file_problem.h"

namespace tabkit {

struct FileSums {
    std::uint64_t before = 0;  // the file before the rescue
    std::uint64_t after = 0;   // the file as the rescue leaves it
};

// FNV-1a of 64 bits, `sum` carried on over `bytes`; begin with SUM_START.
inline constexpr std::uint64_t SUM_START = 14695981039346656037ULL;
std::uint64_t add_to_sum(std::uint64_t sum, std::span<const std::uint8_t> bytes);

// Which bytes of the changes are laid over the file: the new ones (the file
// as the rescue leaves it), or the old ones (the file as an undo leaves it).
enum class ChangeSide { old_bytes, new_bytes };

// The checksum of the file open in `file` as it reads `size` bytes long with
// that side of every change written over it. False where a byte of it lies
// neither in the file nor in a change (`problem` untouched), or a read fails
// (`problem` noted).
bool sum_as_changed(std::FILE* file, const std::string& name, std::int64_t size, const std::vector<Change>& changes,
                    ChangeSide side, std::uint64_t& sum, FileProblem& problem);

// Both sums of a file before its changes are applied.
bool sums_of_rescue(std::FILE* file, const std::string& name, std::int64_t size, const std::vector<Change>& changes,
                    FileSums& sums, FileProblem& problem);

}  // namespace tabkit
