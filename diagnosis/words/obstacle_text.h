// Why a rescue cannot be taken, in the words both tabcheck and tabrescue use.
#pragma once

#include <string>

#include "verdict.h"

namespace tabkit {

// The reason as a clause: "the field descriptors are gone".
const char* obstacle_clause(Obstacle obstacle);

// Why tabglean cannot rebuild the header, as a clause: "the records lie behind
// a 263-byte backlink, which tabglean does not write".
const char* salvage_obstacle_clause(Obstacle obstacle);

// The clause with its first letter a capital, to begin a sentence.
std::string as_sentence_start(const char* clause);

}  // namespace tabkit
