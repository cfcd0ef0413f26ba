/*
 * Gathers what the files beside a table tell: its memo file, its shape index and its code page
 * file. read_companions lists the files first, then looks each kind up in that list and stores the
 * results in the TableFacts. It draws on the version byte, the field list and the record placement
 * already in there, so those must be filled in before the call.
 */
#include "companion_read.h"

#include <cstdio>

#include "platform.h"
#include "table_kinds.h"

namespace tabkit {

namespace {

// The kind the memo file is read as: the one the version byte calls for where
// the file's extension agrees, else the file's own.
MemoFormat memo_reading(const TableFacts& facts)
{
    const std::uint8_t version = facts.intro.version;
    const MemoFormat declared = is_known_version(version) ? memo_format_for_version(version) : MemoFormat::none;
    const bool file_fpt = facts.memo.format == MemoFormat::fpt;
    // Only .FPT against .DBT is compared: where the version calls for dbt_iv and the file was told
    // as dbt_iii, both are .DBT kinds and dbt_iv wins.
    if (declared != MemoFormat::none && (declared == MemoFormat::fpt) == file_fpt) {
        return declared;
    }
    return facts.memo.format;
}

// Gives at most `most` bytes; a file that cannot be opened gives the same empty string as an empty
// one.
std::string file_start(const std::string& name, std::size_t most)
{
    std::FILE* file = open_file(name.c_str(), "rb");
    if (file == nullptr) {
        return {};
    }
    std::string text(most, '\0');
    text.resize(std::fread(text.data(), 1, most, file));
    std::fclose(file);
    return text;
}

}  // namespace

std::string expected_memo_name(const std::string& table_name, std::uint8_t version)
{
    const MemoFormat declared = is_known_version(version) ? memo_format_for_version(version) : MemoFormat::none;
    if (declared == MemoFormat::fpt) {
        return companion_name(table_name, ".FPT");
    }
    if (declared != MemoFormat::none) {
        return companion_name(table_name, ".DBT");
    }
    // With an unknown version, or one that calls for no memo file, either extension may be meant,
    // so both names are given.
    std::string names = companion_name(table_name, ".DBT");
    return names.append(" or ").append(companion_name(table_name, ".FPT"));
}

void read_companions(TableSource& source, TableFacts& facts)
{
    CompanionFacts& companions = facts.companions;
    companions.table_name = source.name;
    companions.files = source.listing != nullptr ? companions_of(source.name, *source.listing) : companions_of(source.name);
    if (facts.list.memo_fields) {
        const std::uint8_t version = facts.intro.version;
        const bool dbt_called_for = is_known_version(version) && memo_format_for_version(version) != MemoFormat::none &&
                                    memo_format_for_version(version) != MemoFormat::fpt;
        facts.memo = memo_file_among(companions.files, dbt_called_for);
        // A file found beside the table goes before the source's made_memo, which is taken only
        // where none was found.
        if (facts.memo.format == MemoFormat::none && !source.made_memo.empty()) {
            facts.memo = MemoFile{memo_format_for_version(facts.intro.version), source.made_memo};
        }
        if (facts.memo.format != MemoFormat::none && facts.placement.found) {
            companions.memo = check_memo(source, facts.fields, facts.placement.walk, facts.memo.name, memo_reading(facts));
            const MemoFormat declared = is_known_version(facts.intro.version)
                                            ? memo_format_for_version(facts.intro.version)
                                            : MemoFormat::none;
            // The extension contradicts the version byte here, so memo_reading chose the file's
            // own format above. The second check reads the same file as the declared kind, so that
            // both readings can be compared: an .FPT beside a version that calls for a .DBT is
            // checked once as each.
            if (declared != MemoFormat::none && (declared == MemoFormat::fpt) != (facts.memo.format == MemoFormat::fpt)) {
                companions.memo_as_called_for =
                    check_memo(source, facts.fields, facts.placement.walk, facts.memo.name, declared);
            }
        } else if (facts.placement.found) {
            // With no memo file to check, the records still tell the highest block pointed at;
            // `checked` stays false.
            companions.memo.highest = highest_memo_pointer(source, facts.fields, facts.placement.walk);
        }
    }
    if (const CompanionFile* shx = find_companion(companions.files, CompanionKind::shx); shx != nullptr) {
        companions.shapes = read_shape_index(shx->name);
    }
    if (const CompanionFile* cpg = find_companion(companions.files, CompanionKind::cpg); cpg != nullptr) {
        companions.code_page_file = cpg->name;
        companions.code_page = read_code_page_text(file_start(cpg->name, 256));
    }
}

}  // namespace tabkit
