// The fixed words that name each kind of finding, rescue route and obstacle
// in the JSON report, for scripts to act on: one case each, and no default,
// so that a kind added without its word does not build.
#pragma once

#include "record_placement.h"
#include "table_kinds.h"
#include "verdict.h"

namespace tabkit {

const char* damage_code(Damage kind);
const char* note_code(Note kind);
const char* route_code(Route route);
const char* obstacle_code(Obstacle obstacle);
const char* record_start_code(RecordStart start);
const char* memo_format_code(MemoFormat format);

}  // namespace tabkit
