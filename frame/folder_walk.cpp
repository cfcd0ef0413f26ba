/*
 * Walks folder trees depth first with an explicit stack of sorted listings, giving back one path
 * per call instead of collecting them. An operand walk sits on top: it takes the operands in turn
 * and runs a folder walk for each one that is a folder. All state lives in the walk object, so a
 * caller repeats the call with the same object until it gets done. A problem leaves that object
 * usable, and the next call goes on after the folder that failed.
 */
#include "folder_walk.h"

#include <algorithm>
#include <utility>

#include "default_extension.h"

namespace tabkit {

namespace {

std::string order_key(const FolderEntry& entry)
{
    // Every path below folder "a" begins "a" and a separator: so it sorts
    // against a file "a.dbf" beside it.
    return entry.kind == EntryKind::folder ? path_in_folder(entry.name, "") : entry.name;
}

// Lists `folder` as a new level; false, with the error, where it cannot be listed.
bool enter(FolderWalk& walk, const std::string& folder, int& error)
{
    std::vector<FolderEntry> entries;
    error = list_folder(folder, entries);
    if (error != 0) {
        return false;
    }
    // Pushed only once the listing has succeeded, so a refused folder leaves the stack as it was
    // and the walk resumes in its parent.
    walk.levels.push_back(FolderLevel{folder, walk_order(std::move(entries)), 0});
    return true;
}

}  // namespace

bool has_table_extension(const std::string& name)
{
    if (name.size() < 4) {
        return false;
    }
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return extension == ".dbf";
}

std::vector<FolderEntry> walk_order(std::vector<FolderEntry> entries)
{
    // The extension is asked of files only: a folder named "x.dbf" is kept and walked as a folder,
    // and links go whatever their name.
    std::erase_if(entries, [](const FolderEntry& entry) {
        return entry.kind != EntryKind::folder && !(entry.kind == EntryKind::file && has_table_extension(entry.name));
    });
    // With '/' as separator, "a.dbf" comes before folder "a": '.' is 0x2E and '/' is 0x2F. By bare
    // names the folder would come first.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return order_key(a) < order_key(b); });
    return entries;
}

FolderWalk start_folder_walk(const std::string& folder)
{
    FolderWalk walk;
    walk.pending = folder;
    return walk;
}

WalkStep next_in_walk(FolderWalk& walk, std::string& path, int& error)
{
    if (!walk.pending.empty()) {
        // Emptied before the listing, so a top folder that fails is reported once and the next
        // call finds no levels and ends.
        path = std::exchange(walk.pending, std::string());
        if (!enter(walk, path, error)) {
            return WalkStep::problem;
        }
    }
    while (!walk.levels.empty()) {
        FolderLevel& level = walk.levels.back();
        if (level.next == level.entries.size()) {
            walk.levels.pop_back();
            continue;
        }
        // The index moves on before the entry is used, so a subfolder that fails is not tried
        // again.
        const FolderEntry& entry = level.entries[level.next++];
        path = path_in_folder(level.folder, entry.name);
        if (entry.kind == EntryKind::file) {
            error = 0;
            return WalkStep::table;
        }
        // The push inside may move the levels in memory, so `level` must not be used after this
        // call; the loop takes it afresh.
        if (!enter(walk, path, error)) {
            return WalkStep::problem;
        }
    }
    return WalkStep::done;
}

OperandWalk start_operand_walk(const std::vector<std::string>& operands)
{
    OperandWalk walk;
    walk.operands = operands;
    return walk;
}

WalkStep next_operand_table(OperandWalk& walk, std::string& path, int& error)
{
    for (;;) {
        if (walk.in_folder) {
            const WalkStep step = next_in_walk(walk.folder, path, error);
            if (step != WalkStep::done) {
                return step;
            }
            walk.in_folder = false;
        }
        if (walk.next == walk.operands.size()) {
            return WalkStep::done;
        }
        const std::string& operand = walk.operands[walk.next++];
        if (!is_folder(operand.c_str())) {
            path = table_file_name(operand);
            error = 0;
            return WalkStep::table;
        }
        walk.folder = start_folder_walk(operand);
        walk.in_folder = true;
    }
}

std::int64_t count_tables(const std::vector<std::string>& operands)
{
    std::int64_t count = 0;
    OperandWalk walk = start_operand_walk(operands);
    std::string path;
    int error = 0;
    while (next_operand_table(walk, path, error) != WalkStep::done) {
        ++count;
    }
    return count;
}

}  // namespace tabkit
