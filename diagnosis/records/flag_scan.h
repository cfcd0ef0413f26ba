// The deletion flag at every record start, scanned block by block: a blank for
// a record in use, "*" for a deleted one, the end-of-file marker where the
// records end early, and anything else for a record that is not one. Pure: the
// blocks are read elsewhere.
#pragma once

#include <cstdint>
#include <span>

namespace tabkit {

inline constexpr std::uint8_t IN_USE_FLAG = ' ';
inline constexpr std::uint8_t DELETED_FLAG = '*';

struct FlagScan {
    std::uint32_t record_size = 1;
    std::int64_t record_starts = 0;  // how many record starts to look at
    std::int64_t next = 0;           // the next of them, counted from 0
    std::int64_t next_offset = 0;    // its file offset
    std::int64_t deleted = 0;        // flagged "*"
    std::int64_t odd = 0;            // flagged neither blank nor "*" (before a marker)
    std::int64_t first_odd = -1;
    std::int64_t last_odd = -1;
    std::int64_t marker_at = -1;     // the record start that holds an end-of-file marker
    bool sound_behind_marker = true; // every flag behind that marker a blank or "*"
    std::int64_t flags_behind_marker = 0;  // how many of the flags behind it are
    std::int64_t deleted_behind_marker = 0;  // how many of them are "*"
    bool stopped = false;            // ended at the first odd flag, as asked
};

// A scan of `record_starts` records of `record_size` bytes from `first_offset` on.
FlagScan start_flag_scan(std::int64_t first_offset, std::uint32_t record_size, std::int64_t record_starts);

// Looks at the record starts that lie in `block`, whose first byte is at file
// offset `block_start`; blocks come in file order. With stop_at_odd the scan
// stops at the first odd flag.
void scan_flags(FlagScan& scan, std::span<const std::uint8_t> block, std::int64_t block_start, bool stop_at_odd);

inline bool scan_done(const FlagScan& scan)
{
    return scan.stopped || scan.next >= scan.record_starts;
}

}  // namespace tabkit
