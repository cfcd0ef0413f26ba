#include "memo_check.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform.h"
#include "table_kinds.h"
#include "table_layout.h"

namespace tabkit {

namespace {

// Block sizes writers use: FoxPro's any from 32 up, dBASE IV's 512 times 1 to 32.
// 1 is Visual FoxPro's block size of a byte (SET BLOCKSIZE TO 0), in .FPT files only.
constexpr std::uint32_t CANDIDATE_BLOCK_SIZES[] = {1,    32,   64,   128,  256,  512,  1024,  1536,  2048,
                                                   2560, 3072, 3584, 4096, 8192, 16384, 32768};

constexpr std::uint8_t DBT_IV_MARK[] = {0xFF, 0xFF, 0x08, 0x00};

// The memo file's bytes, or a plan's in place of its first ones or of all.
struct MemoBytes {
    std::FILE* file = nullptr;
    std::int64_t size = 0;
    std::span<const std::uint8_t> head;
    bool failed = false;
    int error = 0;  // errno's value at the failed read
    // The file's bytes around the last read: the memos are read a few bytes
    // at a time, block after block, and a seek and read call each would cost
    // far more than the bytes.
    std::vector<std::uint8_t> cache;
    std::int64_t cache_start = 0;
};

constexpr std::int64_t MEMO_CACHE = std::int64_t{1} << 16;

// The file's `out.size()` bytes at `at`, all inside its size, through the cache.
bool file_read(MemoBytes& bytes, std::int64_t at, std::span<std::uint8_t> out)
{
    const auto wanted = static_cast<std::int64_t>(out.size());
    const auto cached = static_cast<std::int64_t>(bytes.cache.size());
    if (at < bytes.cache_start || at + wanted > bytes.cache_start + cached) {
        bytes.cache.resize(static_cast<std::size_t>(std::min(bytes.size - at, std::max(wanted, MEMO_CACHE))));
        bytes.cache_start = at;
        if (seek_file(bytes.file, at) != 0 ||
            std::fread(bytes.cache.data(), 1, bytes.cache.size(), bytes.file) != bytes.cache.size()) {
            bytes.cache.clear();
            return false;
        }
    }
    std::copy_n(bytes.cache.begin() + (at - bytes.cache_start), out.size(), out.begin());
    return true;
}

bool memo_read(MemoBytes& bytes, std::int64_t at, std::span<std::uint8_t> out)
{
    if (at < 0 || at + static_cast<std::int64_t>(out.size()) > bytes.size) {
        return false;
    }
    const auto head_size = static_cast<std::int64_t>(bytes.head.size());
    if (bytes.file != nullptr && at + static_cast<std::int64_t>(out.size()) > head_size) {
        if (!file_read(bytes, at, out)) {
            bytes.failed = true;
            // Where the stream tells no reason (a file cut short as it was read), EIO stands for one.
            bytes.error = bytes.error != 0 ? bytes.error : errno != 0 ? errno : EIO;
            return false;
        }
    }
    for (std::int64_t i = at; i < std::min(head_size, at + static_cast<std::int64_t>(out.size())); ++i) {
        out[static_cast<std::size_t>(i - at)] = bytes.head[static_cast<std::size_t>(i)];
    }
    return true;
}

std::uint32_t be32(std::span<const std::uint8_t> b)
{
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::uint32_t le32(std::span<const std::uint8_t> b)
{
    return (std::uint32_t{b[3]} << 24) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) | b[0];
}

// The bytes the memo at `start` takes, its block header included; -1 where
// no memo begins there, -2 where its length runs past the file's end.
std::int64_t memo_length(MemoBytes& bytes, MemoFormat format, std::int64_t start)
{
    if (format == MemoFormat::dbt_iii) {
        // The text runs to its end-of-file marker (two of them, as dBASE III
        // writes); one that never comes runs past the end, as readers read it.
        std::vector<std::uint8_t> block(MEMO_HEADER_SIZE);
        for (std::int64_t at = start; at < bytes.size; at += static_cast<std::int64_t>(block.size())) {
            const auto take = static_cast<std::size_t>(std::min<std::int64_t>(bytes.size - at, MEMO_HEADER_SIZE));
            if (!memo_read(bytes, at, std::span(block).first(take))) {
                return -1;
            }
            const auto marker = std::find(block.begin(), block.begin() + static_cast<long>(take), EOF_MARKER);
            if (marker != block.begin() + static_cast<long>(take)) {
                const std::int64_t end = at + (marker - block.begin()) + 1;
                std::uint8_t next = 0;
                const bool second = end < bytes.size && memo_read(bytes, end, std::span(&next, 1)) && next == EOF_MARKER;
                return end - start + (second ? 1 : 0);
            }
        }
        return -2;
    }
    std::uint8_t head[8];
    if (!memo_read(bytes, start, head)) {
        return -1;
    }
    std::int64_t length = 0;
    if (format == MemoFormat::dbt_iv) {
        if (!std::equal(std::begin(DBT_IV_MARK), std::end(DBT_IV_MARK), head)) {
            return -1;
        }
        length = le32(std::span(head).subspan(4, 4));
        if (length < 8) {
            return -1;
        }
    } else {
        const std::uint32_t type = be32(std::span(head).first(4));
        const std::uint32_t data = be32(std::span(head).subspan(4, 4));
        // Zeros read as an empty picture: no writer leaves one, so no memo begins there.
        if (type > 2 || (type == 0 && data == 0)) {
            return -1;
        }
        length = 8 + static_cast<std::int64_t>(data);
    }
    return start + length > bytes.size ? -2 : length;
}

struct Pointer {
    std::int64_t record;
    std::size_t field;
    std::uint32_t block;
};

// The pointer a memo field holds: 10 digits with blanks (or NULs) before
// them, or 4 bytes of Visual FoxPro's; false for none.
bool read_pointer(std::span<const std::uint8_t> bytes, std::uint32_t& block)
{
    if (bytes.size() == 4) {
        block = le32(bytes);
        return block != 0;
    }
    std::uint64_t value = 0;
    bool digits = false;
    for (const std::uint8_t byte : bytes) {
        if (byte >= '0' && byte <= '9') {
            value = std::min<std::uint64_t>(value * 10 + (byte - '0'), 0xFFFFFFFFULL);
            digits = true;
        } else if ((byte != ' ' && byte != 0) || digits) {
            return false;  // no block number: the value checks judge it
        }
    }
    block = static_cast<std::uint32_t>(value);
    return digits && block != 0;
}

std::vector<Pointer> read_pointers(TableSource& source, const std::vector<RecordField>& fields, const RecordWalk& walk)
{
    std::vector<Pointer> pointers;
    std::vector<std::size_t> memo_fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const RecordField& f = fields[i];
        if (is_memo_pointer_type(f.type) && (f.length == 10 || f.length == 4) && f.offset + f.length <= walk.record_size) {
            memo_fields.push_back(i);
        }
    }
    if (memo_fields.empty() || walk.record_size == 0) {
        return pointers;
    }
    const std::int64_t per_read = std::max<std::int64_t>(1, (1 << 16) / walk.record_size);
    std::vector<std::uint8_t> block;
    for (std::int64_t first = 0; first < walk.records; first += per_read) {
        const std::int64_t count = std::min(per_read, walk.records - first);
        block.resize(static_cast<std::size_t>(count * walk.record_size));
        if (!read_source(source, walk.header_size + first * walk.record_size, block, "Unable to read records from -> ")) {
            return {};
        }
        for (std::int64_t r = 0; r < count; ++r) {
            const auto record = std::span(block).subspan(static_cast<std::size_t>(r * walk.record_size), walk.record_size);
            for (const std::size_t i : memo_fields) {
                std::uint32_t at = 0;
                if (read_pointer(record.subspan(fields[i].offset, fields[i].length), at)) {
                    pointers.push_back({first + r, i, at});
                }
            }
        }
    }
    return pointers;
}

// The blocks pointed at, each once, in file order: read in record order the
// pointers would seek back and forth through the memo file and read much of
// it more than once.
std::vector<std::uint32_t> pointed_blocks(const std::vector<Pointer>& pointers)
{
    std::vector<std::uint32_t> pointed;
    pointed.reserve(pointers.size());
    for (const Pointer& p : pointers) {
        pointed.push_back(p.block);
    }
    std::sort(pointed.begin(), pointed.end());
    pointed.erase(std::unique(pointed.begin(), pointed.end()), pointed.end());
    return pointed;
}

struct Scan {
    std::vector<MemoPointerProblem> problems;  // all of them
    std::uint32_t needed = 0;
};

// Each pointer judged at one block size; with `first_fault_ends` the scan
// stops at the first problem (to rule the block size out).
Scan scan_pointers(MemoBytes& bytes, MemoFormat format, std::uint32_t block_size, const std::vector<Pointer>& pointers,
                   const std::vector<std::uint32_t>& pointed, bool first_fault_ends)
{
    Scan scan;
    std::map<std::uint32_t, std::int64_t> lengths;  // each block pointed at, the bytes its memo takes
    std::map<std::uint32_t, MemoPointerFault> faults;
    // Each block once, in file order (see pointed_blocks). Which block fails
    // first does not matter where the first fault ends the scan: only whether one does.
    for (const std::uint32_t block : pointed) {
        const std::int64_t start = std::int64_t{block} * block_size;
        if (start < static_cast<std::int64_t>(MEMO_HEADER_SIZE) || start >= bytes.size) {
            faults[block] = MemoPointerFault::outside;
        } else if (const std::int64_t length = memo_length(bytes, format, start); length == -1) {
            faults[block] = MemoPointerFault::not_block_start;
        } else if (length == -2) {
            faults[block] = MemoPointerFault::runs_past_end;
        } else {
            lengths[block] = length;
        }
        if (first_fault_ends && !faults.empty()) {
            break;
        }
    }
    // A memo that begins inside another's blocks is no memo of its own.
    std::uint32_t in_use_end = 0;
    for (const auto& [block, length] : lengths) {
        if (block < in_use_end) {
            faults[block] = MemoPointerFault::not_block_start;
            continue;
        }
        const auto blocks = static_cast<std::uint32_t>(std::max<std::int64_t>(1, (length + block_size - 1) / block_size));
        in_use_end = block + blocks;
    }
    for (const auto& [block, length] : lengths) {
        if (faults.count(block) == 0) {
            const auto blocks = static_cast<std::uint32_t>(std::max<std::int64_t>(1, (length + block_size - 1) / block_size));
            scan.needed = std::max(scan.needed, block + blocks);
        }
    }
    // A pointer into the file that finds no whole memo still leads to what is
    // left of one: no new memo may be written there. Those past the end may be
    // noise, and do not count.
    const auto file_end = static_cast<std::uint32_t>(
        std::min<std::int64_t>((bytes.size + block_size - 1) / block_size, 0xFFFFFFFF));
    for (const auto& [block, fault] : faults) {
        if (fault == MemoPointerFault::runs_past_end) {
            scan.needed = std::max(scan.needed, file_end);  // what is left of it runs to the end
        } else if (fault == MemoPointerFault::not_block_start) {
            scan.needed = std::max(scan.needed, block + 1);
        }
    }
    for (const Pointer& p : pointers) {
        if (const auto fault = faults.find(p.block); fault != faults.end()) {
            scan.problems.push_back({fault->second, p.record, p.field, p.block});
            if (first_fault_ends) {
                break;
            }
        }
    }
    return scan;
}

// The one block size at which every pointer finds its memo, or 0.
std::uint32_t tell_block_size(MemoBytes& bytes, MemoFormat format, const std::vector<Pointer>& pointers,
                              const std::vector<std::uint32_t>& pointed)
{
    if (pointers.empty() || format == MemoFormat::dbt_iii) {
        return format == MemoFormat::dbt_iii ? 512 : 0;
    }
    std::uint32_t told = 0;
    for (const std::uint32_t size : CANDIDATE_BLOCK_SIZES) {
        if ((format == MemoFormat::dbt_iv && size % 512 != 0) || (format != MemoFormat::fpt && size < 32)) {
            continue;
        }
        if (scan_pointers(bytes, format, size, pointers, pointed, true).problems.empty()) {
            if (told != 0) {
                return 0;  // two fit: nothing tells which
            }
            told = size;
        }
    }
    return told;
}

// Visual FoxPro's flag of a field whose bytes no code page translates.
constexpr std::uint8_t BINARY_FIELD_FLAG = 0x04;

// A memo's text into the sample: its NULs and end markers at the end taken
// off, dBASE's soft line break (0x8D before a line feed) made a line feed;
// bytes that are no text are left out whole.
void append_memo_text(std::vector<std::uint8_t>& memo, std::string& text)
{
    while (!memo.empty() && (memo.back() == 0 || memo.back() == EOF_MARKER)) {
        memo.pop_back();
    }
    std::string kept;
    for (std::size_t i = 0; i < memo.size(); ++i) {
        const std::uint8_t byte = memo[i];
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
            return;
        }
        if (byte == 0x8D && i + 1 < memo.size() && memo[i + 1] == '\n') {
            continue;
        }
        kept.push_back(static_cast<char>(byte));
    }
    if (!kept.empty()) {
        text.append(kept).push_back('\n');
    }
}

// The text of the memos that text fields point at, the first in file order
// (within MEMO_TEXT_SAMPLE, MEMO_TEXT_EACH and MEMO_TEXT_MEMOS).
std::string memo_text_sample(MemoBytes& bytes, MemoFormat format, std::uint32_t block_size,
                             const std::vector<RecordField>& fields, const std::vector<Pointer>& pointers)
{
    std::vector<std::uint32_t> blocks;
    for (const Pointer& p : pointers) {
        if (fields[p.field].type == 'M' && (fields[p.field].flags & BINARY_FIELD_FLAG) == 0) {
            blocks.push_back(p.block);
        }
    }
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    std::string text;
    std::vector<std::uint8_t> memo;
    for (std::size_t k = 0; k < blocks.size() && k < MEMO_TEXT_MEMOS && text.size() < MEMO_TEXT_SAMPLE; ++k) {
        const std::int64_t start = std::int64_t{blocks[k]} * block_size;
        if (start < static_cast<std::int64_t>(MEMO_HEADER_SIZE) || start >= bytes.size) {
            continue;
        }
        const std::int64_t length = memo_length(bytes, format, start);
        // dBASE III's text starts at the block; the others' behind a block header, FoxPro's naming its kind.
        const std::int64_t header = format == MemoFormat::dbt_iii ? 0 : 8;
        std::uint8_t head[8];
        if (length <= header || (format == MemoFormat::fpt && (!memo_read(bytes, start, head) ||
                                                               be32(std::span(head).first(4)) != 1))) {
            continue;  // no memo there, or a picture or an object
        }
        memo.resize(static_cast<std::size_t>(std::min<std::int64_t>(length - header, MEMO_TEXT_EACH)));
        if (!memo_read(bytes, start + header, memo)) {
            break;
        }
        append_memo_text(memo, text);
    }
    return text;
}

}  // namespace

std::uint32_t highest_memo_pointer(TableSource& source, const std::vector<RecordField>& fields, const RecordWalk& walk)
{
    std::uint32_t highest = 0;
    for (const Pointer& p : read_pointers(source, fields, walk)) {
        highest = std::max(highest, p.block);
    }
    return highest;
}

std::uint32_t stated_block_size(MemoFormat format, std::span<const std::uint8_t> header)
{
    switch (format) {
    case MemoFormat::dbt_iv:
        return header.size() >= 22 ? std::uint32_t{header[20]} | (std::uint32_t{header[21]} << 8) : 0;
    case MemoFormat::fpt: return header.size() >= 8 ? (std::uint32_t{header[6]} << 8) | header[7] : 0;
    default: return 512;
    }
}

std::uint32_t stated_next_free(MemoFormat format, std::span<const std::uint8_t> header)
{
    if (header.size() < 4) {
        return 0;
    }
    return format == MemoFormat::fpt ? be32(header.first(4)) : le32(header.first(4));
}

namespace {

// The memo file's bytes: the one made in memory, or the file opened;
// false with the reason in `check` where it cannot be opened.
bool open_memo_bytes(const TableSource& source, const std::string& memo, MemoBytes& bytes, MemoCheck& check)
{
    const bool made = !source.made_memo.empty() && source.made_memo == memo;
    bytes.head = source.memo_head;
    if (made) {
        bytes.size = static_cast<std::int64_t>(source.memo_head.size());
        return true;
    }
    errno = 0;
    bytes.file = open_file(memo.c_str(), "rb");
    if (bytes.file == nullptr || get_file_size(bytes.file, &bytes.size) != 0) {
        // It was found beside the table: one that cannot be opened (no permission, a failing
        // disk, no regular file) is a finding, never a memo file passed over.
        check.read_error = errno != 0 ? errno : EIO;
        if (bytes.file != nullptr) {
            std::fclose(bytes.file);
        }
        return false;
    }
    return true;
}

// The block size the pointers' blocks begin at, stated or told (`check`
// says which), with the scan of the pointers at it.
std::uint32_t block_size_found(MemoBytes& bytes, MemoFormat format, const std::vector<Pointer>& pointers,
                               const std::vector<std::uint32_t>& pointed, MemoCheck& check, Scan& scan)
{
    std::uint32_t size = check.block_size;
    if (size == 0 && format == MemoFormat::dbt_iv) {
        // Writers that leave dBASE IV's block size out mean 512, as readers take it; only a
        // header that is lost as a whole (its next free block too) has lost it.
        const Scan at_512 = scan_pointers(bytes, format, 512, pointers, pointed, false);
        if (at_512.problems.empty() && check.next_free >= at_512.needed && check.next_free != 0) {
            size = 512;
        }
    }
    if (size != 0) {
        scan = scan_pointers(bytes, format, size, pointers, pointed, false);
    }
    if (size == 0 || (!scan.problems.empty() && format != MemoFormat::dbt_iii)) {
        // The stated size is none, or the blocks do not begin where it puts them.
        const std::uint32_t told = tell_block_size(bytes, format, pointers, pointed);
        if (size == 0 || told != 0) {
            check.block_size_lost = true;
            check.told_block_size = told;
            size = told;
            scan = size != 0 ? scan_pointers(bytes, format, size, pointers, pointed, false) : Scan{};
        }
    }
    return size;
}

// The blocks the records point at, checked against the header read.
void check_blocks(TableSource& source, const std::vector<RecordField>& fields, const RecordWalk& walk,
                  MemoFormat format, MemoBytes& bytes, MemoCheck& check)
{
    check.next_free = stated_next_free(format, check.header);
    check.block_size = stated_block_size(format, check.header);
    const std::vector<Pointer> pointers = read_pointers(source, fields, walk);
    check.pointers = static_cast<std::int64_t>(pointers.size());
    const std::vector<std::uint32_t> pointed = pointed_blocks(pointers);
    for (const Pointer& p : pointers) {
        check.highest = std::max(check.highest, p.block);
    }
    Scan scan;
    const std::uint32_t size = block_size_found(bytes, format, pointers, pointed, check, scan);
    check.needed_next_free = scan.needed;
    if (size != 0) {
        check.first_block = static_cast<std::uint32_t>((MEMO_HEADER_SIZE + size - 1) / size);
        check.file_blocks = static_cast<std::uint32_t>(
            std::min<std::int64_t>((bytes.size + size - 1) / size, 0xFFFFFFFF));
        check.text = memo_text_sample(bytes, format, size, fields, pointers);
    }
    check.problem_count = static_cast<std::int64_t>(scan.problems.size());
    scan.problems.resize(std::min(scan.problems.size(), MEMO_PROBLEMS_LISTED));
    check.problems = scan.problems;
    check.checked = !bytes.failed && !failed(source.problem);
}

}  // namespace

MemoCheck check_memo(TableSource& source, const std::vector<RecordField>& fields, const RecordWalk& walk,
                     const std::string& memo, MemoFormat format)
{
    MemoCheck check;
    check.name = memo;
    check.format = format;
    MemoBytes bytes;
    if (!open_memo_bytes(source, memo, bytes, check)) {
        return check;
    }
    check.size = bytes.size;
    check.header.resize(static_cast<std::size_t>(std::min<std::int64_t>(bytes.size, MEMO_HEADER_SIZE)));
    if (memo_read(bytes, 0, check.header)) {
        check_blocks(source, fields, walk, format, bytes, check);
    }
    if (bytes.failed) {
        check.read_error = bytes.error != 0 ? bytes.error : EIO;
    }
    if (bytes.file != nullptr) {
        std::fclose(bytes.file);
    }
    return check;
}

std::vector<std::uint8_t> empty_memo_header(MemoFormat format, const std::string& table_stem, std::uint32_t next_free)
{
    std::vector<std::uint8_t> header(MEMO_HEADER_SIZE, 0);
    switch (format) {
    case MemoFormat::fpt:
        // 64-byte blocks, FoxPro's own default.
        for (int i = 0; i < 4; ++i) {
            header[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(next_free >> (8 * (3 - i)));
        }
        header[7] = 64;
        break;
    case MemoFormat::dbt_iv:
        for (int i = 0; i < 4; ++i) {
            header[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(next_free >> (8 * i));
        }
        for (std::size_t i = 0; i < 8 && i < table_stem.size(); ++i) {
            const char c = table_stem[i];
            header[8 + i] = static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
        header[20] = 0x00;
        header[21] = 0x02;  // 512, little-endian
        break;
    default:
        for (int i = 0; i < 4; ++i) {
            header[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(next_free >> (8 * i));
        }
        break;
    }
    return header;
}

}  // namespace tabkit
