// The memos of a table read from its memo file, one at a time, so that a
// table of any size is exported in the same memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "memo_check.h"

namespace tabkit {

struct MemoReader {
    std::FILE* file = nullptr;  // none where the table has no memo file
    std::string name;
    MemoFormat format = MemoFormat::none;
    std::uint32_t block_size = 0;
    std::int64_t size = 0;
};

// The memo file the judgement read, opened; where it read none (records
// too damaged to check it against), the one beside the table, by its own
// header. None where there is none.
MemoReader open_memo(const MemoCheck& memo, const MemoFile& beside);
void close_memo(MemoReader& memo);

struct Memo {
    bool found = false;
    std::string why;    // not found: why not, for the problems file
    std::string data;   // the memo's bytes, its block header left out
    bool text = true;   // FoxPro's memos say: text, else a picture or an object
};

// The memo that starts at `block`.
Memo read_memo(MemoReader& memo, std::uint32_t block);

}  // namespace tabkit
