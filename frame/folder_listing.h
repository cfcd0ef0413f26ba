// The entries of one folder, listed once for all the tables of a run that lie
// in it: the files beside each table are looked up among them, and a folder
// of thousands of tables is not listed again for each one.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"

namespace tabkit {

struct FolderListing {
    std::string folder;  // the folder the entries are of
    bool listed = false;
    int error = 0;  // why it could not be listed; no entries then
    std::vector<FolderEntry> entries;
    // Each entry's name with its letters A to Z made small, and its place in
    // `entries`, sorted: a lookup by name costs no walk through the folder.
    std::vector<std::pair<std::string, std::size_t>> folded;
};

// The folder a table's name puts it in: "." for a bare name.
std::string table_folder(const std::string& table);

// The entries of `folder`, from `listing` where it holds that folder's, else
// listed now and kept there in place of the last.
const std::vector<FolderEntry>& entries_in(FolderListing& listing, const std::string& folder);

// The entries of `folder` named `name` with its letters A to Z in any case,
// in the byte order of their names ("T.DBT" before "t.dbt").
std::vector<const FolderEntry*> named_in_any_case(FolderListing& listing, const std::string& folder,
                                                  const std::string& name);

}  // namespace tabkit
