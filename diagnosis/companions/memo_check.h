// The memo file checked against the table's records: its header block (next
// free block, block size), every memo pointer in the records (inside the file,
// at the start of a memo block), and where the blocks in use end. Where the
// header block is lost, the block size the pointers and the blocks' own
// headers tell.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "memo_file.h"
#include "record_fields.h"
#include "record_walk.h"
#include "table_source.h"

namespace tabkit {

inline constexpr std::size_t MEMO_HEADER_SIZE = 512;
// The memo text read for telling the code page: the first memos of text
// fields in file order, so many at most, each cut to a share of the sample.
inline constexpr std::size_t MEMO_TEXT_SAMPLE = 16 * 1024;
inline constexpr std::size_t MEMO_TEXT_EACH = 2 * 1024;
inline constexpr std::size_t MEMO_TEXT_MEMOS = 256;
// Pointer problems kept to be listed; the rest are counted.
inline constexpr std::size_t MEMO_PROBLEMS_LISTED = 10;

enum class MemoPointerFault {
    outside,         // its block starts past the file's end, or inside the header block
    not_block_start, // no memo begins there: no block header, or inside another memo
    runs_past_end,   // the memo's length runs past the file's end
};

struct MemoPointerProblem {
    MemoPointerFault fault;
    std::int64_t record = 0;  // from 0
    std::size_t field = 0;    // into the table's fields
    std::uint32_t block = 0;
};

struct MemoCheck {
    bool checked = false;            // the memo file was read
    // It is there and could not be opened or read: errno's value (EACCES, EIO,
    // NOT_A_REGULAR_FILE), 0 where it was read or where it is not there.
    int read_error = 0;
    std::string name;
    MemoFormat format = MemoFormat::none;  // the kind it is read as
    std::int64_t size = 0;
    std::vector<std::uint8_t> header;  // its first 512 bytes, fewer of a shorter file
    std::uint32_t next_free = 0;     // as stored
    std::uint32_t block_size = 0;    // as stored (512 for a dBASE III file)
    bool block_size_lost = false;    // none stored, or one the pointers and blocks do not bear out
    std::uint32_t told_block_size = 0;  // the one block size they bear out; 0 where none or several
    std::int64_t pointers = 0;       // memo pointers in the records
    std::uint32_t highest = 0;       // the highest block pointed at
    std::uint32_t needed_next_free = 0;  // past the last block in use
    std::uint32_t first_block = 0;   // the first block past the header block
    std::uint32_t file_blocks = 0;   // the blocks the file spans, the last one begun counted
    std::vector<MemoPointerProblem> problems;  // the first MEMO_PROBLEMS_LISTED
    std::int64_t problem_count = 0;
    // A sample of the memos' text, for telling its code page: each memo's
    // text apart by a line feed, with no block header or end marker; a
    // memo with bytes that are no text is left out.
    std::string text;
};

// The highest block the records' memo fields point at, 0 for none: where a
// new memo file's first free block must lie past, so that no memo written
// lands where an old pointer leads.
std::uint32_t highest_memo_pointer(TableSource& source, const std::vector<RecordField>& fields, const RecordWalk& walk);

// The block size a memo file's header states; 512 for dBASE III.
std::uint32_t stated_block_size(MemoFormat format, std::span<const std::uint8_t> header);
std::uint32_t stated_next_free(MemoFormat format, std::span<const std::uint8_t> header);

// Reads the memo file `memo` of the kind `format` and the memo fields of the
// records that `walk` lays out. The source may stand in for the memo file's
// first bytes or all of it (a plan's); a failing read of the table is noted
// in the source, one of the memo file makes it unchecked, with the reason.
MemoCheck check_memo(TableSource& source, const std::vector<RecordField>& fields, const RecordWalk& walk,
                     const std::string& memo, MemoFormat format);

// The header block of an empty memo file of the kind: the next free block
// given, the block size a new one gets (512; FoxPro's 64), the table's name
// where the kind keeps it.
std::vector<std::uint8_t> empty_memo_header(MemoFormat format, const std::string& table_stem, std::uint32_t next_free);

}  // namespace tabkit
