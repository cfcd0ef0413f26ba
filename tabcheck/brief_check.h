// tabcheck's one line for a table: its state, as brief_state gives it, and
// for a table that is not sound the first command of its rescue.
#pragma once

#include <string>

#include "table_judgement.h"

namespace tabkit {

// "PATH: not sound: FIRST FINDING; rescue: COMMAND", or "; rescue: none: WHY"
// where no command mends it; the other states as brief_state has them.
std::string brief_check_line(const TableJudgement& judged);

}  // namespace tabkit
