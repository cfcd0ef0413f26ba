// What a walk of damaged records finds: the runs of whole records and the
// stretches between them, each with where it lies in the table.
#pragma once

#include <cstdint>
#include <vector>

namespace tabkit {

struct Stretch {
    std::int64_t offset = 0;        // in the table
    std::int64_t length = 0;
    std::int64_t first_record = 0;  // from 0: the records read before it, kept or left out
    std::int64_t records = 0;       // the records it takes the place of, at least 1
    bool zeros = false;             // every byte 0
    bool at_end = false;            // the table ends in it: no records fit behind it
    // It takes in the record before it, or the one behind it, that reads
    // whole next to damage that may reach into it unseen.
    bool whole_before = false;
    bool whole_after = false;
    // The bytes inserted (above 0) or lost (below 0) here, as the stated
    // record count and the table's size tell them; 0 where they tell nothing.
    std::int64_t told_shift = 0;
};

// A run of whole records, `count` of them from `offset` on.
struct KeptRun {
    std::int64_t offset = 0;
    std::int64_t count = 0;
};

struct RecordStretches {
    std::uint32_t header_size = 0;
    std::uint32_t record_size = 0;
    std::vector<KeptRun> kept;
    std::vector<Stretch> stretches;
    std::int64_t kept_records = 0;
    std::int64_t left_out_records = 0;
    bool marker = false;  // the table ends in an end-of-file marker, behind the records
    // Bytes left over at the end, yet records read whole back from the end at
    // another step too: bytes lost or inserted somewhere no value shows, or a cut.
    bool end_in_step_too = false;
};

}  // namespace tabkit
