// The tables under a folder, walked one at a time: every file whose extension
// is .dbf in any case, in the folders below too, in the byte order of their
// paths. Symbolic links are not followed, so that no link can lead the walk
// in a loop; a folder that cannot be listed is given as a problem, and the
// walk goes on past it. Only the folders on the way down are held, so that a
// walk over a tree of any size takes no more memory than its widest folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace tabkit {

// The problem of a folder that cannot be listed, as the runs over many tables report it.
inline constexpr std::string_view FOLDER_REFUSAL = "Unable to list folder -> ";

struct FolderLevel {
    std::string folder;
    std::vector<FolderEntry> entries;  // sorted, tables and folders only
    std::size_t next = 0;
};

struct FolderWalk {
    std::vector<FolderLevel> levels;  // the folder being walked, then its subfolders on the way down
    std::string pending;              // the top folder, until it is listed
};

enum class WalkStep {
    table,    // `path` is the next table
    problem,  // `path` is a folder that could not be listed, `error` why
    done,
};

FolderWalk start_folder_walk(const std::string& folder);

WalkStep next_in_walk(FolderWalk& walk, std::string& path, int& error);

// The tables that a run's operands name, in their order: an operand that is
// no folder as the table it names (the default extension given), a folder
// walked.
struct OperandWalk {
    std::vector<std::string> operands;
    std::size_t next = 0;
    bool in_folder = false;
    FolderWalk folder;
};

OperandWalk start_operand_walk(const std::vector<std::string>& operands);

WalkStep next_operand_table(OperandWalk& walk, std::string& path, int& error);

// The tables the operands hold, each folder walked; one that cannot be listed counts as one.
std::int64_t count_tables(const std::vector<std::string>& operands);

// A file name whose extension is .dbf in any case.
bool has_table_extension(const std::string& name);

// The entries as the walk takes them: tables and folders, each folder placed
// as though its name ended in a separator, so that walking them in this
// order gives every path below in byte order.
std::vector<FolderEntry> walk_order(std::vector<FolderEntry> entries);

}  // namespace tabkit
