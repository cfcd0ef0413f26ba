// The fields of a record as the descriptors lay them out: each one's type,
// its offset inside the record (the deletion flag is byte 0) and its length.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "descriptor_walk.h"
#include "table_layout.h"

namespace tabkit {

struct RecordField {
    std::string name;  // as the slot holds it, up to its NUL
    char type = 'C';
    std::uint32_t offset = 1;
    std::uint32_t length = 0;
    std::uint8_t decimals = 0;
    std::uint8_t flags = 0;  // III/IV descriptor byte 18: Visual FoxPro's field flags
    std::uint32_t displacement = 0;  // III/IV descriptor bytes 12 to 15: FoxPro's offset of the field
};

// The list's fields from the slots in `head`; with `wide`, character fields
// longer than 255 as Clipper and FoxPro store them.
std::vector<RecordField> record_fields(TableLayout layout, std::span<const std::uint8_t> head,
                                       const DescriptorList& list, bool wide);

// The slot of field `k` (from 0) in `head`.
FieldInfo field_slot(TableLayout layout, std::span<const std::uint8_t> head, std::size_t k);

}  // namespace tabkit
