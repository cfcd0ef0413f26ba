// The files that lie beside a table and belong to it, as found: its memo
// file, its index files, its code page, a shapefile's shape index, and the
// undo file of an earlier rescue. One function finds them all, so that a new
// kind of file beside a table is found in one place and reported everywhere.
#pragma once

#include <string>
#include <vector>

#include "folder_listing.h"
#include "table_facts.h"

namespace tabkit {

enum class BesideRole { memo, index, code_page, shape_index, undo };

struct BesideFile {
    BesideRole role;
    std::string name;
    const char* format = nullptr;  // a fixed word for the kind of file, where there are several
};

struct BesideRoleName {
    BesideRole role;
    const char* code;  // the JSON report's key for the files of that role
};

// Every role, in the order the JSON report lists them: one row each.
inline constexpr BesideRoleName BESIDE_ROLES[] = {
    {BesideRole::memo, "memo"},
    {BesideRole::index, "index"},
    {BesideRole::code_page, "code_page"},
    {BesideRole::shape_index, "shape_index"},
    {BesideRole::undo, "undo"},
};

// `facts_read`: the facts hold what find_records found beside the table
// (false where the table could not be read). The table's folder is listed
// into `listing`, unless it holds that folder's entries already.
std::vector<BesideFile> files_beside(const std::string& table, const TableFacts& facts, bool facts_read,
                                     FolderListing& listing);

}  // namespace tabkit
