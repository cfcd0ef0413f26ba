#include "memo_file.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tabkit {

namespace {

constexpr std::size_t MEMO_BLOCK_SIZE = 512;
constexpr std::array<unsigned char, 4> DBT_IV_BLOCK_START{0xFF, 0xFF, 0x08, 0x00};

bool same_letters(const std::string& left, const std::string& right)
{
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        const auto a = static_cast<unsigned char>(left[i]);
        const auto b = static_cast<unsigned char>(right[i]);
        const auto lower_a = a >= 'A' && a <= 'Z' ? a + 32 : a;
        const auto lower_b = b >= 'A' && b <= 'Z' ? b + 32 : b;
        if (lower_a != lower_b) {
            return false;
        }
    }
    return true;
}

MemoFormat dbt_format(const std::string& name)
{
    std::FILE* memo = std::fopen(name.c_str(), "rb");
    if (memo == nullptr) {
        return MemoFormat::dbt_iii;
    }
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
    namespace fs = std::filesystem;
    const fs::path table(table_name);
    const fs::path folder = table.parent_path().empty() ? fs::path(".") : table.parent_path();
    const std::string stem = table.stem().string();
    std::error_code error;
    MemoFile found;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path candidate = entry->path().filename();
        if (!same_letters(candidate.stem().string(), stem)) {
            continue;
        }
        const std::string extension = candidate.extension().string();
        const std::string name = (folder / candidate).string();
        if (same_letters(extension, ".fpt")) {
            return MemoFile{MemoFormat::fpt, name};
        }
        if (same_letters(extension, ".dbt")) {
            found = MemoFile{dbt_format(name), name};
        }
    }
    return found;
}

}  // namespace tabkit
