/*
 * Keeps one folder's entries with a sorted index of their folded names, and answers lookups from
 * it. A lookup goes through entries_in, which lists again only when the folder differs from the
 * one held. The references and pointers given out lead into the listing, so they hold only until
 * another folder is asked for.
 */
#include "folder_listing.h"

#include <algorithm>
#include <filesystem>

namespace tabkit {

namespace {

std::string folded_name(std::string name)
{
    for (char& letter : name) {
        if (letter >= 'A' && letter <= 'Z') {
            letter = static_cast<char>(letter - 'A' + 'a');
        }
    }
    return name;
}

}  // namespace

std::string table_folder(const std::string& table)
{
    // Names are UTF-8: a path made from a plain string would be read in the
    // ANSI code page on Windows.
    const std::filesystem::path path(std::u8string(table.begin(), table.end()));
    const std::u8string folder = path.parent_path().u8string();
    return folder.empty() ? "." : std::string(folder.begin(), folder.end());
}

const std::vector<FolderEntry>& entries_in(FolderListing& listing, const std::string& folder)
{
    // Folders are compared as text. A failed listing is kept as well and is not tried again while
    // the same folder is asked for.
    if (!listing.listed || listing.folder != folder) {
        listing.folder = folder;
        listing.error = list_folder(folder, listing.entries);
        listing.listed = true;
        listing.folded.clear();
        for (std::size_t i = 0; i < listing.entries.size(); ++i) {
            listing.folded.emplace_back(folded_name(listing.entries[i].name), i);
        }
        std::sort(listing.folded.begin(), listing.folded.end());
    }
    return listing.entries;
}

std::vector<const FolderEntry*> named_in_any_case(FolderListing& listing, const std::string& folder,
                                                  const std::string& name)
{
    const std::vector<FolderEntry>& entries = entries_in(listing, folder);
    const std::string key = folded_name(name);
    // Place 0 is the lowest there is, so the search lands on the first entry with this name.
    auto at = std::lower_bound(listing.folded.begin(), listing.folded.end(), std::pair<std::string, std::size_t>{key, 0});
    std::vector<const FolderEntry*> found;
    for (; at != listing.folded.end() && at->first == key; ++at) {
        found.push_back(&entries[at->second]);
    }
    // Equal folded names lie in the order of their places, not of their real spelling.
    std::sort(found.begin(), found.end(), [](const FolderEntry* a, const FolderEntry* b) { return a->name < b->name; });
    return found;
}

}  // namespace tabkit
