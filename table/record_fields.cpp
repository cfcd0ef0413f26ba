/*
 * Lays a walked descriptor list out as record fields by a running sum of lengths, so each offset
 * depends on every width before it. The head must still hold all the slots the list counts.
 */
#include "record_fields.h"

namespace tabkit {

FieldInfo field_slot(TableLayout layout, std::span<const std::uint8_t> head, std::size_t k)
{
    // For II, k = 2 starts at 8 + 2 * 16 = 40.
    return head.subspan(intro_size(layout) + k * slot_size(layout), slot_size(layout));
}

std::vector<RecordField> record_fields(TableLayout layout, std::span<const std::uint8_t> head,
                                       const DescriptorList& list, bool wide)
{
    std::vector<RecordField> fields;
    std::uint32_t offset = 1;
    for (std::size_t k = 0; k < list.fields; ++k) {
        const FieldInfo slot = field_slot(layout, head, k);
        RecordField field;
        field.name = std::string(field_name(layout, slot).substr(0, 11));
        field.type = field_type(slot);
        field.offset = offset;
        field.length = field_width(layout, slot, wide);
        // With wide, this byte is already in the length: 44 with decimals 1 gives length 300,
        // decimals 0.
        field.decimals = field.type == 'C' && wide ? 0 : field_decimals(layout, slot);
        // A II slot has only 16 bytes, so byte 18 exists for III/IV alone.
        if (layout == TableLayout::III_IV) {
            field.flags = slot[18];
            field.displacement = read_le16(slot[12], slot[13]) + 65536U * read_le16(slot[14], slot[15]);
        }
        offset += field.length;
        fields.push_back(field);
    }
    return fields;
}

}  // namespace tabkit
