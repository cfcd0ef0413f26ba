// The walk over the damaged header's field slots: listing, paging, questions
// or guessing, and the copy of every accepted slot into the output file.
#pragma once

#include <cstdint>
#include <string>

#include "extract_settings.h"
#include "file_pair.h"

namespace tabkit {

// What the scan hands on to the header completion.
struct ScanTotals {
    std::uint16_t fields_written = 0;
    std::uint16_t nonblank_slots = 0;
    std::uint16_t record_size = 1;  // 1 for the deletion flag, plus every field length written
    bool memo_fields = false;       // a slot written has a memo field's type
};

// Both files of the run's pair stand at the field area. On return the
// output stands right behind the last slot written.
ScanTotals scan_fields(FilePair& files, const ExtractSettings& settings, const std::string& bad_name,
                       const std::string& output_name);

}  // namespace tabkit
