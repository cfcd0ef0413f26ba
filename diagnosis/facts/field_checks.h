// Each field descriptor set against the kind of table, its own type and the
// other descriptors: the faults a reader trips on, and the bytes the evidence
// restores.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table_source.h"

namespace tabkit {

struct TableFacts;

enum class FieldFault {
    type_not_in_version,  // value: the type byte
    type_length,          // value: the length; expected: the type's, 0 for 10 or 4
    name_bytes,           // the name holds a byte no field name has
    decimals,             // value: the decimals byte; expected: at most the length less 1, or 0
    flags,                // value: byte 18, which this kind of table has no use for
    displacement,         // value: bytes 12 to 15, neither 0 nor where the field lies
};

struct FieldProblem {
    std::size_t field = 0;  // from 0
    FieldFault fault = FieldFault::name_bytes;
    std::int64_t value = 0;
    std::int64_t expected = 0;
};

// The faults of every descriptor but a damaged slot, in field order. A lost
// version byte judges lengths and bytes only.
std::vector<FieldProblem> field_problems(const TableFacts& facts);

// Bytes of a descriptor that the evidence restores.
struct FieldRepair {
    std::size_t field = 0;
    std::size_t at = 0;                // offset inside the slot
    std::vector<std::uint8_t> bytes;
    std::string what;                  // "type B -> C", as the plan says it
};

// The repairs of the damaged slot and the problems that the kind of table,
// the other descriptors or the values the records hold make certain.
std::vector<FieldRepair> repair_fields(TableSource& source, const TableFacts& facts);

// Moves out of `problems` the types of another version and the lengths that
// writers store so and readers take (library types under a dBASE III
// version byte, each at its own length; dates of 10 bytes), where the values
// show no other type (no repair restores the type byte).
std::vector<FieldProblem> take_writers_habits(const TableFacts& facts, std::vector<FieldProblem>& problems,
                                             const std::vector<FieldRepair>& repairs);

}  // namespace tabkit
