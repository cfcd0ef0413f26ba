// Field type bytes that the evidence restores: a type that the kind of table
// does not have, or of the wrong length, one bit from the only type that fits
// the kind, the length and the values the records hold there.
#pragma once

#include <vector>

#include "table_facts.h"
#include "table_source.h"

namespace tabkit {

std::vector<TypeRepair> repair_types(TableSource& source, const TableFacts& facts);

// Fields whose type does not fit the kind of table or its own length, each
// with how: from 0, in field order. The lost version of a lost intro judges
// lengths only.
struct TypeMisfit {
    std::size_t field = 0;
    TypeFit fit = TypeFit::fits;
};

std::vector<TypeMisfit> type_misfits(const TableFacts& facts);

}  // namespace tabkit
