#include "beside_files.h"

#include "companion_codes.h"
#include "finding_codes.h"
#include "platform.h"
#include "undo_note.h"

namespace tabkit {

namespace {

// A file beside the table named as the table is: its folder as the table's
// name gives it ("T.DBT" beside "T.DBF", not "./T.DBT").
std::string named_beside(const std::string& table, const std::string& found)
{
    const auto separator = found.find_last_of("/\\");
    const std::string file = separator == std::string::npos ? found : found.substr(separator + 1);
    const auto table_separator = table.find_last_of("/\\");
    return table_separator == std::string::npos ? file : table.substr(0, table_separator + 1) + file;
}

}  // namespace

std::vector<BesideFile> files_beside(const std::string& table, const TableFacts& facts, bool facts_read,
                                     FolderListing& listing)
{
    std::vector<BesideFile> found;
    // The memo file is the one the judgement took, where there are memo fields to look it up for.
    if (facts_read && facts.memo.format != MemoFormat::none) {
        found.push_back(BesideFile{BesideRole::memo, named_beside(table, facts.memo.name), memo_format_code(facts.memo.format)});
    }
    // The files named as the table, as the judgement found them, or as they lie where it could not read the table.
    const std::vector<CompanionFile> companions = facts_read ? facts.companions.files : companions_of(table, listing);
    for (const CompanionFile& file : companions) {
        if (is_index_kind(file.kind)) {
            found.push_back(BesideFile{BesideRole::index, file.name, companion_kind_code(file.kind)});
        } else if (file.kind == CompanionKind::cpg) {
            found.push_back(BesideFile{BesideRole::code_page, file.name, nullptr});
        } else if (file.kind == CompanionKind::shx) {
            found.push_back(BesideFile{BesideRole::shape_index, file.name, nullptr});
        }
    }
    if (const std::string undo = undo_name(table); file_exists(undo.c_str())) {
        found.push_back(BesideFile{BesideRole::undo, undo, nullptr});
    }
    return found;
}

}  // namespace tabkit
