// Short, stable codes for the kinds of the files beside a table, for reports
// that machines read (the JSON report): "dbt", "cdx".
#pragma once

#include "companion_files.h"

namespace tabkit {

// "dbt", "fpt", "cdx", "mdx", "ndx", "ntx", "idx", "cpg", "shx", "shp", "prj".
const char* companion_kind_code(CompanionKind kind);

}  // namespace tabkit
