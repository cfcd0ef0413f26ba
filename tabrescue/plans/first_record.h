// The first record as the planned table's field list reads it, so that a
// person sees before saying yes that the data line up.
#pragma once

#include <string>

#include "judged_table.h"

namespace tabkit {

// The part to print, read now: the planned table reads the table file as it
// is open before the run opens it for the rescue. Empty where the planned
// table's records line up at no layout.
std::string first_record_part(PlannedTable& planned);

}  // namespace tabkit
