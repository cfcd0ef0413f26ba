// tabcheck --json: one JSON object per table on a line of its own, then one
// for the run; the schema is in the manual page, tabcheck(1), JSON REPORT.
#pragma once

#include <string>

#include "brief_line.h"
#include "record_show.h"
#include "table_judgement.h"

namespace tabkit {

// The table's line, without its line feed; `records` are those --show read, or nullptr.
std::string json_table_line(const TableJudgement& judged, FolderListing& listing, const ShownRecords* records);

// A folder that could not be listed.
std::string json_folder_line(const FileProblem& problem);

std::string json_summary_line(const RunTally& tally);

}  // namespace tabkit
