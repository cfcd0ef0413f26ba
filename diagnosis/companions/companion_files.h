// The files a table lives with, found beside it under its name with their
// extensions in any case: memo files, index files, a shapefile's own files and
// its code page file. One listing of the folder serves every check.
#pragma once

#include <string>
#include <vector>

#include "folder_listing.h"

namespace tabkit {

enum class CompanionKind { dbt, fpt, cdx, mdx, ndx, ntx, idx, cpg, shx, shp, prj };

struct CompanionFile {
    CompanionKind kind;
    std::string name;  // as found: the folder as the table's name gives it, the file's own spelling
};

// The files beside the table whose stem is the table's, in the folder's order.
std::vector<CompanionFile> companions_of(const std::string& table_name);

// The same among the entries of the table's folder that `listing` holds, or
// lists there: a run over many tables lists each folder once.
std::vector<CompanionFile> companions_of(const std::string& table_name, FolderListing& listing);

// ".DBT", ".CDX": the extension a kind is known by.
const char* companion_extension(CompanionKind kind);

// The first companion of the kind, or nullptr.
const CompanionFile* find_companion(const std::vector<CompanionFile>& found, CompanionKind kind);

// The table's name with `extension` (".DBT") in place of its own, in the case
// of the table's extension: "orders.dbf" gives "orders.dbt".
std::string companion_name(const std::string& table_name, const char* extension);

// TABLE.undo, the undo file tabrescue leaves beside a table: the table's
// full name with ".undo" added.
std::string undo_name(const std::string& table_name);

// Index files go stale when the records change: .CDX, .MDX, .NDX, .NTX, .IDX.
bool is_index_kind(CompanionKind kind);

}  // namespace tabkit
