// Turns the copied slots into a header-only table: terminator, end-of-file
// marker and a new intro, then the summary.
#pragma once

#include <string>

#include "extract_settings.h"
#include "field_scan.h"

namespace tabkit {

void complete_header(FilePair& files, const ExtractSettings& settings, const ScanTotals& totals,
                     const std::string& output_name);

}  // namespace tabkit
