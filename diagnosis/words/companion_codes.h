// Short, stable codes for the findings of the files beside a table and for
// the kinds of those files, for reports that machines read (the JSON report):
// "memo-next-free", "index-missing", "cdx".
#pragma once

#include "companion_files.h"
#include "verdict.h"

namespace tabkit {

// nullptr for a finding that is none of the files beside the table.
const char* companion_damage_code(Damage kind);
const char* companion_note_code(Note kind);

// "dbt", "fpt", "cdx", "mdx", "ndx", "ntx", "idx", "cpg", "shx", "shp", "prj".
const char* companion_kind_code(CompanionKind kind);

}  // namespace tabkit
