// The version byte the evidence calls for: whether records lie behind a
// backlink, the memo fields and the memo file beside the table, and the field
// types and flags only some writers use.
#pragma once

#include <cstdint>
#include <string>

#include "table_facts.h"

namespace tabkit {

// A version byte that a table of this evidence can carry.
bool version_fits(const TableFacts& facts, std::uint8_t version);

struct VersionChoice {
    bool known = false;     // the evidence tells one
    std::uint8_t version = 0;
    std::string why;        // the evidence, as a clause
};

// The version byte to write: the old one where it survived and fits; where
// the old one is damaged, the only fitting one a single bit away from it;
// else the one the evidence calls for.
VersionChoice choose_version(const TableFacts& facts, bool intro_lost);

}  // namespace tabkit
