#include "descriptor_walk.h"

#include "table_kinds.h"

namespace tabkit {

namespace {

void add_field(DescriptorList& list, TableLayout layout, FieldInfo slot)
{
    ++list.fields;
    list.record_size += field_length(layout, slot);
    list.memo_fields = list.memo_fields || is_memo_type(field_type(slot));
}

DescriptorList walk_ii(std::span<const std::uint8_t> head)
{
    constexpr TableLayout layout = TableLayout::II;
    DescriptorList list;
    list.end = II_HEADER_SIZE;
    bool ended = false;  // a blank slot ended the list
    bool odd = false;    // a slot before the end describes no field
    for (std::size_t k = 0; k < II_SLOT_COUNT; ++k) {
        const std::size_t at = intro_size(layout) + k * slot_size(layout);
        if (at + slot_size(layout) > head.size()) {
            break;
        }
        const FieldInfo slot = head.subspan(at, slot_size(layout));
        ++list.slots_listed;
        ended = ended || is_blank_slot(slot);
        if (ended) {
            continue;
        }
        if (!looks_like_descriptor(slot)) {
            odd = true;
            ended = true;
            continue;
        }
        add_field(list, layout, slot);
    }
    list.whole = !odd && (ended || list.fields == II_SLOT_COUNT);
    return list;
}

DescriptorList walk_iii_iv(std::span<const std::uint8_t> head)
{
    constexpr TableLayout layout = TableLayout::III_IV;
    const std::size_t size = slot_size(layout);
    DescriptorList list;
    for (std::size_t at = intro_size(layout); at < head.size(); at += size) {
        if (head[at] == HEADER_TERMINATOR) {
            list.whole = true;
            list.end = static_cast<std::uint32_t>(at + 1);
            list.null_behind_terminator = at + 1 < head.size() && head[at + 1] == 0x00;
            break;
        }
        if (list.fields == III_IV_MAX_SLOTS || at + size > head.size() ||
            !looks_like_descriptor(head.subspan(at, size))) {
            break;  // the list ran into something that is no descriptor
        }
        add_field(list, layout, head.subspan(at, size));
    }
    list.slots_listed = list.fields;
    if (!list.whole) {
        list.end = header_size_for(layout, list.fields);
    }
    return list;
}

}  // namespace

bool looks_like_descriptor(FieldInfo slot)
{
    return !is_blank_slot(slot) && is_known_field_type(field_type(slot));
}

DescriptorList walk_descriptors(TableLayout layout, std::span<const std::uint8_t> head)
{
    return layout == TableLayout::II ? walk_ii(head) : walk_iii_iv(head);
}

}  // namespace tabkit
