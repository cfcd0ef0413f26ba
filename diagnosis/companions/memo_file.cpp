/*
 * Picks the memo file that belongs to a table out of the files found beside it and settles its
 * MemoFormat. An .FPT is taken by its kind alone, while a .DBT is opened and judged by its first
 * bytes.
 */
#include "memo_file.h"

#include <array>
#include <cstdio>

#include "platform.h"

namespace tabkit {

namespace {

constexpr std::size_t MEMO_BLOCK_SIZE = 512;
constexpr std::array<unsigned char, 4> DBT_IV_BLOCK_START{0xFF, 0xFF, 0x08, 0x00};

MemoFormat dbt_format(const std::string& name)
{
    std::FILE* memo = open_file(name.c_str(), "rb");
    // A .DBT that cannot be opened still yields a format other than none, so callers get its name
    // and treat it as present.
    if (memo == nullptr) {
        return MemoFormat::dbt_iii;
    }
    // The header block plus four bytes: a file shorter than 516 bytes gives a short read and
    // counts as dBASE III.
    std::array<unsigned char, MEMO_BLOCK_SIZE + 4> start{};
    const std::size_t got = std::fread(start.data(), 1, start.size(), memo);
    std::fclose(memo);
    const bool iv = got == start.size() && start[MEMO_BLOCK_SIZE] == DBT_IV_BLOCK_START[0] &&
                    start[MEMO_BLOCK_SIZE + 1] == DBT_IV_BLOCK_START[1] &&
                    start[MEMO_BLOCK_SIZE + 2] == DBT_IV_BLOCK_START[2] &&
                    start[MEMO_BLOCK_SIZE + 3] == DBT_IV_BLOCK_START[3];
    return iv ? MemoFormat::dbt_iv : MemoFormat::dbt_iii;
}

}  // namespace

MemoFile find_memo_file(const std::string& table_name)
{
    return memo_file_among(companions_of(table_name));
}

MemoFile memo_file_among(const std::vector<CompanionFile>& files, bool dbt_first)
{
    const CompanionFile* dbt = find_companion(files, CompanionKind::dbt);
    if (dbt_first && dbt != nullptr) {
        return MemoFile{dbt_format(dbt->name), dbt->name};
    }
    if (const CompanionFile* fpt = find_companion(files, CompanionKind::fpt); fpt != nullptr) {
        return MemoFile{MemoFormat::fpt, fpt->name};
    }
    if (dbt != nullptr) {
        return MemoFile{dbt_format(dbt->name), dbt->name};
    }
    return {};
}

}  // namespace tabkit
