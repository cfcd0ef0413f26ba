/*
 * Finds a table's memo file by scanning the table's folder for a name with the same stem, letter
 * case aside, and tells its format. The extension settles .fpt; a .dbt is opened and its bytes
 * decide between the two DBT formats. Paths go in and come out as UTF-8 strings.
 */
#include "memo_file.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform.h"

namespace tabkit {

namespace {

constexpr std::size_t MEMO_BLOCK_SIZE = 512;
constexpr std::array<unsigned char, 4> DBT_IV_BLOCK_START{0xFF, 0xFF, 0x08, 0x00};

// Folds A to Z only, whatever the locale: the bytes of other UTF-8 letters must match exactly.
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

// The answer is dbt_iii whenever the signature is not seen at byte 512, also for a file that
// cannot be opened or is shorter than 516 bytes.
MemoFormat dbt_format(const std::string& name)
{
    std::FILE* memo = open_file(name.c_str(), "rb");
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

MemoFile find_memo_file(const std::string& table_name)
{
    namespace fs = std::filesystem;
    const fs::path table = utf8_path(table_name);
    // A bare "table.dbf" has no parent path, and an empty path cannot be listed, so "." stands in.
    const fs::path folder = table.parent_path().empty() ? fs::path(".") : table.parent_path();
    const std::string stem = utf8_name(table.stem());
    std::error_code error;
    MemoFile found;
    // The error_code overloads keep an unreadable folder from throwing: the scan ends with what
    // was found so far.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path candidate = entry->path().filename();
        if (!same_letters(utf8_name(candidate.stem()), stem)) {
            continue;
        }
        const std::string extension = utf8_name(candidate.extension());
        const std::string name = utf8_name(folder / candidate);
        if (same_letters(extension, ".fpt")) {
            return MemoFile{MemoFormat::fpt, name};
        }
        if (same_letters(extension, ".dbt")) {
            // An .fpt returns at once and wins; a .dbt is only remembered, since an .fpt may still
            // follow, and a later .dbt replaces an earlier one.
            found = MemoFile{dbt_format(name), name};
        }
    }
    return found;
}

}  // namespace tabkit
