// The walk over the damaged header's field slots: listing, paging, questions
// or guessing, and the copy of every accepted slot into the output file.
#pragma once

#include <string>

#include "extract_settings.h"

namespace tabkit {

// Both files of the run's FilePair stand at the field area. On return the
// output stands right behind the last slot written.
ScanTotals scan_fields(const ExtractSettings& settings, const std::string& bad_name,
                       const std::string& output_name);

}  // namespace tabkit
