// The bytes a judgement reads: a table file as it is, or as a rescue plan
// would leave it (its first bytes replaced, cut, a marker appended), so that a
// plan can be judged before a byte of it is written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "file_problem.h"
#include "folder_listing.h"
#include "progress_line.h"

namespace tabkit {

struct TableSource {
    std::FILE* file = nullptr;
    std::string name;                    // for the reports of failed reads
    std::int64_t size = 0;               // the size the reads see
    std::int64_t file_bytes = 0;         // bytes taken from the file: all, or up to a cut
    std::span<const std::uint8_t> head;  // stands in place of the file's first head.size() bytes
    std::span<const std::uint8_t> tail;  // follows the file's bytes
    // One byte a plan sets among the records (a deletion flag), -1 for none.
    std::int64_t patch_offset = -1;
    std::uint8_t patch_byte = 0;
    std::int64_t position = -1;          // where the file stands, when known
    // The memo file as a plan would leave it: its first bytes in place of the
    // file's, or all of it where the plan makes the file, which made_memo names.
    std::span<const std::uint8_t> memo_head;
    std::string made_memo;
    FileProblem problem;                 // the first read that failed; none read after it
    ProgressLine* progress = nullptr;    // told of every read, where a large table's walk is shown
    FolderListing* listing = nullptr;    // the table's folder, listed once for a run over many tables
    // A block of the file around the last small read: the sampled records and
    // values are read a record at a time, and a read call each would cost
    // far more than the walk itself.
    std::vector<std::uint8_t> cache;
    std::int64_t cache_start = 0;
};

// The table file as it is.
TableSource file_source(std::FILE* file, const std::string& name, std::int64_t size);

// Reads `out.size()` bytes at `offset`, all of them inside the source's size;
// a failing read notes the problem, with `message` and the source's name, and
// gives false, as every read after it does.
bool read_source(TableSource& source, std::int64_t offset, std::span<std::uint8_t> out, const char* message);

}  // namespace tabkit
