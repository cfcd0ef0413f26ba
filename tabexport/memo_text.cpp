/*
 * Fetches single memos from a memo file by block number. open_memo settles which file, format and
 * block size apply and leaves them in the MemoReader that later calls share. read_memo turns a
 * block number into a byte offset and reads the memo there, scanning for a marker in dBASE III
 * files and going by a length in the memo's own header otherwise. A failed read comes back as a
 * Memo with its reason and leaves the reader usable for the next block.
 */
#include "memo_text.h"

#include <algorithm>
#include <vector>

#include "platform.h"
#include "table_layout.h"

namespace tabkit {

namespace {

constexpr std::size_t DBT_III_BLOCK = 512;
constexpr std::uint8_t DBT_IV_MARK[] = {0xFF, 0xFF, 0x08, 0x00};

// The range is checked against the file size before the seek, so a damaged offset or length gives
// false. A short read is false as well, never a partly filled success.
bool read_at(MemoReader& memo, std::int64_t at, std::span<std::uint8_t> out)
{
    return at >= 0 && at + static_cast<std::int64_t>(out.size()) <= memo.size && seek_file(memo.file, at) == 0 &&
           std::fread(out.data(), 1, out.size(), memo.file) == out.size();
}

std::uint32_t be32(const std::uint8_t* b)
{
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::uint32_t le32(const std::uint8_t* b)
{
    return (std::uint32_t{b[3]} << 24) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) | b[0];
}

Memo not_found(std::string why)
{
    Memo memo;
    memo.why = std::move(why);
    return memo;
}

// dBASE III: the text runs to its end-of-file marker.
Memo dbt_iii_memo(MemoReader& memo, std::int64_t start)
{
    Memo found;
    std::vector<std::uint8_t> block(DBT_III_BLOCK);
    for (std::int64_t at = start; at < memo.size; at += static_cast<std::int64_t>(block.size())) {
        // The last piece may be short: with 700 bytes left from the start, the first pass takes
        // 512 and the second 188.
        const auto take = static_cast<std::size_t>(std::min<std::int64_t>(memo.size - at, DBT_III_BLOCK));
        if (!read_at(memo, at, std::span(block).first(take))) {
            return not_found("the memo file could not be read");
        }
        const auto end = block.begin() + static_cast<long>(take);
        const auto marker = std::find(block.begin(), end, EOF_MARKER);
        // Without a marker in this block, all of it belongs to the memo and the next block
        // continues the text.
        found.data.append(block.begin(), marker);
        if (marker != end) {
            found.found = true;
            return found;
        }
    }
    return not_found("the memo runs past the memo file's end");
}

}  // namespace

MemoReader open_memo(const MemoCheck& memo, const MemoFile& beside)
{
    MemoReader reader;
    const bool checked = memo.checked && memo.format != MemoFormat::none;
    if (!checked && beside.format == MemoFormat::none) {
        return reader;
    }
    reader.name = checked ? memo.name : beside.name;
    reader.format = checked ? memo.format : beside.format;
    reader.file = open_file(reader.name.c_str(), "rb");
    if (reader.file == nullptr || get_file_size(reader.file, &reader.size) != 0) {
        // Leaves the file null, which read_memo answers with its own reason, so callers need no
        // separate check for a failed open.
        close_memo(reader);
        return reader;
    }
    if (checked) {
        reader.block_size = memo.block_size_lost ? memo.told_block_size : memo.block_size;
    } else {
        std::vector<std::uint8_t> header(static_cast<std::size_t>(std::min<std::int64_t>(reader.size, MEMO_HEADER_SIZE)));
        // Where the header cannot be read, the block size stays 0, and read_memo then refuses
        // instead of computing a wrong offset.
        if (read_at(reader, 0, header)) {
            reader.block_size = stated_block_size(reader.format, header);
        }
    }
    if (reader.format == MemoFormat::dbt_iii) {
        reader.block_size = DBT_III_BLOCK;
    }
    return reader;
}

void close_memo(MemoReader& memo)
{
    if (memo.file != nullptr) {
        std::fclose(memo.file);
    }
    // The null makes a second close do nothing and a later read_memo refuse.
    memo.file = nullptr;
}

Memo read_memo(MemoReader& memo, std::uint32_t block)
{
    if (memo.file == nullptr) {
        return not_found("no memo file to read it from");
    }
    if (memo.block_size == 0) {
        return not_found("the memo file's block size is lost");
    }
    // Widened before multiplying, since 32 bits could wrap: block 8388608 of 512 bytes starts at
    // 4294967296.
    const std::int64_t start = static_cast<std::int64_t>(block) * memo.block_size;
    if (start < static_cast<std::int64_t>(MEMO_HEADER_SIZE) || start >= memo.size) {
        return not_found("the block lies outside the memo file");
    }
    if (memo.format == MemoFormat::dbt_iii) {
        return dbt_iii_memo(memo, start);
    }
    std::uint8_t head[8];
    if (!read_at(memo, start, head)) {
        return not_found("no memo begins there");
    }
    Memo found;
    std::int64_t length = 0;
    if (memo.format == MemoFormat::dbt_iv) {
        // The stored length counts the 8 header bytes too: 108 means 100 bytes of memo. Below 8
        // the unsigned subtraction would wrap to a huge length.
        if (!std::equal(std::begin(DBT_IV_MARK), std::end(DBT_IV_MARK), head) || le32(head + 4) < 8) {
            return not_found("no memo begins there");
        }
        length = le32(head + 4) - 8;
    } else {
        const std::uint32_t type = be32(head);
        length = be32(head + 4);
        // The length here leaves out the 8 header bytes. Eight zero bytes are taken for an unused
        // block, not for an empty memo.
        if (type > 2 || (type == 0 && length == 0)) {
            return not_found("no memo begins there");
        }
        found.text = type == 1;
    }
    // Checked before the string is allocated, so a damaged length cannot ask for gigabytes.
    if (start + 8 + length > memo.size) {
        return not_found("the memo runs past the memo file's end");
    }
    std::string data(static_cast<std::size_t>(length), '\0');
    if (!read_at(memo, start + 8, std::span(reinterpret_cast<std::uint8_t*>(data.data()), data.size()))) {
        return not_found("the memo file could not be read");
    }
    found.data = std::move(data);
    found.found = true;
    return found;
}

}  // namespace tabkit
