// The memo file beside a table: the table's name with .DBT or .FPT in place
// of its extension, in any case.
#pragma once

#include <string>

#include <vector>

#include "companion_files.h"
#include "table_kinds.h"

namespace tabkit {

struct MemoFile {
    MemoFormat format = MemoFormat::none;  // none: no memo file beside the table
    std::string name;
};

// A .DBT file counts as dBASE IV's when its first memo block opens with the
// bytes FF FF 08 00 that dBASE IV puts there, else as dBASE III's.
MemoFile find_memo_file(const std::string& table_name);

// The same among the files found beside the table; where both lie there,
// the .DBT with `dbt_first` (the version byte calls for it), else the .FPT.
MemoFile memo_file_among(const std::vector<CompanionFile>& files, bool dbt_first = false);

}  // namespace tabkit
