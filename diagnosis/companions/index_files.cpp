/*
 * Maps a table's version byte to the index family its flag means, then names that index or looks
 * for it among the companions found. index_family makes the choice for both, so the name reported
 * and the file looked for agree.
 */
#include "index_files.h"

namespace tabkit {

IndexFamily index_family(std::uint8_t version)
{
    switch (version) {
    case 0x30:
    case 0x31:
    case 0x32:
    case 0xF5:
    case 0xFB: return IndexFamily::cdx;
    case 0x03: return IndexFamily::either;
    // Every version byte not listed above counts as .MDX.
    default: return IndexFamily::mdx;
    }
}

std::string structural_index_names(const std::string& table_name, std::uint8_t version)
{
    switch (index_family(version)) {
    case IndexFamily::cdx: return companion_name(table_name, ".CDX");
    case IndexFamily::mdx: return companion_name(table_name, ".MDX");
    case IndexFamily::either: break;
    }
    // For version 0x03, "orders.dbf" gives "orders.cdx or orders.mdx".
    std::string names = companion_name(table_name, ".CDX");
    names.append(" or ").append(companion_name(table_name, ".MDX"));
    return names;
}

bool structural_index_beside(const std::vector<CompanionFile>& files, std::uint8_t version)
{
    const IndexFamily family = index_family(version);
    const bool cdx = find_companion(files, CompanionKind::cdx) != nullptr;
    const bool mdx = find_companion(files, CompanionKind::mdx) != nullptr;
    // For the either family one of the two files is enough.
    return family == IndexFamily::cdx ? cdx : family == IndexFamily::mdx ? mdx : cdx || mdx;
}

std::vector<std::string> index_file_names(const std::vector<CompanionFile>& files)
{
    std::vector<std::string> names;
    for (const CompanionFile& file : files) {
        if (is_index_kind(file.kind)) {
            names.push_back(file.name);
        }
    }
    return names;
}

}  // namespace tabkit
