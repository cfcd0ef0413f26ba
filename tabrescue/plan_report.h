// What tabrescue prints of its plan.
#pragma once

#include "rescue_plan.h"

namespace tabkit {

// Each change: its offset, the bytes there and the bytes it gets, its reason.
void print_plan(const RescuePlan& plan);

}  // namespace tabkit
