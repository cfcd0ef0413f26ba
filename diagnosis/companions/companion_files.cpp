/*
 * Finds the files that share a table's stem and carry a known extension, and builds the names such
 * files would have. EXTENSIONS drives both searches: one overload walks the folder itself, the
 * other asks a FolderListing for each stem and extension. Both return the matches sorted by name,
 * which settles what find_companion returns when several files are of one kind. companion_name and
 * undo_name work on the text alone and never look at the disk.
 */
#include "companion_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tabkit {

namespace {

struct KindExtension {
    CompanionKind kind;
    const char* extension;
};

// The dot belongs to each extension, because path::extension() returns it too and the two are
// compared whole.
constexpr KindExtension EXTENSIONS[] = {
    {CompanionKind::dbt, ".DBT"}, {CompanionKind::fpt, ".FPT"}, {CompanionKind::cdx, ".CDX"},
    {CompanionKind::mdx, ".MDX"}, {CompanionKind::ndx, ".NDX"}, {CompanionKind::ntx, ".NTX"},
    {CompanionKind::idx, ".IDX"}, {CompanionKind::cpg, ".CPG"}, {CompanionKind::shx, ".SHX"},
    {CompanionKind::shp, ".SHP"}, {CompanionKind::prj, ".PRJ"},
};

// Folds ASCII letters only, whatever the locale. The bytes of a longer UTF-8 character stay as
// they are, so accented letters match only in the same case.
unsigned char lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

bool same_letters(const std::string& left, const std::string& right)
{
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (lower(static_cast<unsigned char>(left[i])) != lower(static_cast<unsigned char>(right[i]))) {
            return false;
        }
    }
    return true;
}

// Names are UTF-8: a path made from a plain string would be read in the ANSI
// code page on Windows.
std::filesystem::path utf8_path(const std::string& name)
{
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string utf8_name(const std::filesystem::path& path)
{
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

}  // namespace

std::vector<CompanionFile> companions_of(const std::string& table_name)
{
    namespace fs = std::filesystem;
    const fs::path table = utf8_path(table_name);
    // A bare table name has no parent path, and an empty path cannot be listed, so the current
    // folder is named outright.
    const fs::path folder = table.parent_path().empty() ? fs::path(".") : table.parent_path();
    const std::string stem = utf8_name(table.stem());
    std::error_code error;
    std::vector<CompanionFile> found;
    // The error code keeps the iterator from throwing. A folder that cannot be opened gives an
    // empty result, and a failure midway ends the walk with the files found so far.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path candidate = entry->path().filename();
        if (!same_letters(utf8_name(candidate.stem()), stem)) {
            continue;
        }
        const std::string extension = utf8_name(candidate.extension());
        for (const KindExtension& known : EXTENSIONS) {
            if (same_letters(extension, known.extension)) {
                // Joined to the folder as the table's name gives it, not to the "." used for
                // listing: "orders.dbf" yields "orders.dbt", not "./orders.dbt".
                const fs::path named = table.parent_path().empty() ? candidate : table.parent_path() / candidate;
                found.push_back({known.kind, utf8_name(named)});
            }
        }
    }
    // The folder's order differs from host to host; the reports do not.
    std::sort(found.begin(), found.end(), [](const CompanionFile& a, const CompanionFile& b) { return a.name < b.name; });
    return found;
}

std::vector<CompanionFile> companions_of(const std::string& table_name, FolderListing& listing)
{
    const std::filesystem::path table = utf8_path(table_name);
    const std::string stem = utf8_name(table.stem());
    const std::string folder = table_folder(table_name);
    std::vector<CompanionFile> found;
    for (const KindExtension& known : EXTENSIONS) {
        for (const FolderEntry* entry : named_in_any_case(listing, folder, stem + known.extension)) {
            const std::filesystem::path candidate = utf8_path(entry->name);
            const std::filesystem::path named = table.parent_path().empty() ? candidate : table.parent_path() / candidate;
            found.push_back({known.kind, utf8_name(named)});
        }
    }
    // The matches come grouped by extension here; sorting gives the same order by name as the
    // other overload.
    std::sort(found.begin(), found.end(), [](const CompanionFile& a, const CompanionFile& b) { return a.name < b.name; });
    return found;
}

const char* companion_extension(CompanionKind kind)
{
    for (const KindExtension& known : EXTENSIONS) {
        if (known.kind == kind) {
            return known.extension;
        }
    }
    // Reached only by a kind that has no row in EXTENSIONS; each kind now declared has one.
    return "";
}

// The pointer leads into `found`, so it holds only while that vector lives and is not changed. In
// sorted input upper case comes first: "T.DBT" is returned before "t.dbt".
const CompanionFile* find_companion(const std::vector<CompanionFile>& found, CompanionKind kind)
{
    for (const CompanionFile& file : found) {
        if (file.kind == kind) {
            return &file;
        }
    }
    return nullptr;
}

std::string companion_name(const std::string& table_name, const char* extension)
{
    const auto last_dot = table_name.rfind('.');
    const auto last_separator = table_name.find_last_of("/\\");
    // A dot counts only inside the last part of the path. In "v1.2/orders" the dot is at 2 and the
    // separator at 4, so there is no extension and the result is "v1.2/orders.DBT".
    const bool has_extension =
        last_dot != std::string::npos && (last_separator == std::string::npos || last_dot > last_separator + 1);
    const std::string stem = has_extension ? table_name.substr(0, last_dot) : table_name;
    // Lower case where the table's extension has a lower-case letter first.
    const bool lower_case = has_extension && last_dot + 1 < table_name.size() && table_name[last_dot + 1] >= 'a' &&
                            table_name[last_dot + 1] <= 'z';
    std::string name = stem;
    for (const char* c = extension; *c != '\0'; ++c) {
        name.push_back(lower_case ? static_cast<char>(lower(static_cast<unsigned char>(*c))) : *c);
    }
    return name;
}

// index_file_names keeps only what this accepts, so a new index kind must be added here as well.
bool is_index_kind(CompanionKind kind)
{
    switch (kind) {
    case CompanionKind::cdx:
    case CompanionKind::mdx:
    case CompanionKind::ndx:
    case CompanionKind::ntx:
    case CompanionKind::idx: return true;
    default: return false;
    }
}

std::string undo_name(const std::string& table_name)
{
    // Added rather than put in place of the extension, so tables that differ only in extension get
    // separate undo names.
    return table_name + ".undo";
}

}  // namespace tabkit
