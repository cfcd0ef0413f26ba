/*
 * Walks the field descriptors in a table's first bytes and sums up what they say: how many fields,
 * how long a record, where the header ends. walk_descriptors picks the walk by layout: the II walk
 * runs over a fixed number of slots, the III/IV walk until a terminator byte. Both hand accepted
 * slots to add_field and also work out how tabglean would take the same bytes. A list that breaks
 * off is still returned, with whole false.
 */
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
        // tabglean takes all 32 slots into its record size.
        list.salvage_record_size += field_length(layout, slot);
        if (!ended && is_blank_slot(slot)) {
            ended = true;
        }
        // Goes on instead of breaking off: slots behind the end still count towards slots_listed
        // and the salvage sum, though not as fields.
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
    // A head cut short before any blank slot is not whole; 32 good slots need no blank behind
    // them.
    list.whole = !odd && (ended || list.fields == II_SLOT_COUNT);
    list.guess_takes_list = list.whole;
    list.stale_slots = list.salvage_record_size != list.record_size;
    return list;
}

DescriptorList walk_iii_iv(std::span<const std::uint8_t> head)
{
    constexpr TableLayout layout = TableLayout::III_IV;
    const std::size_t size = slot_size(layout);
    DescriptorList list;
    bool guess_stops_early = false;
    for (std::size_t at = intro_size(layout);; at += size) {
        if (at >= head.size()) {
            break;
        }
        // Tested before the room for a full slot, as the terminator may be the head's last byte.
        if (head[at] == HEADER_TERMINATOR) {
            list.whole = true;
            list.end = static_cast<std::uint32_t>(at + 1);
            list.null_behind_terminator = at + 1 < head.size() && head[at + 1] == 0x00;
            // tabglean ends at a short slot, at 2046 fields, or where its guess says.
            const bool guess_stops_here = at + size > head.size() || list.fields == III_IV_MAX_SLOTS ||
                                          !guess_takes_slot(layout, head.subspan(at, size));
            list.guess_takes_list = !guess_stops_early && guess_stops_here;
            break;
        }
        if (list.fields == III_IV_MAX_SLOTS || at + size > head.size()) {
            break;
        }
        const FieldInfo slot = head.subspan(at, size);
        if (!looks_like_descriptor(slot)) {
            break;  // the list ran into something that is no descriptor
        }
        // One refusal sticks: a guess that stopped at an earlier slot never reaches the
        // terminator.
        guess_stops_early = guess_stops_early || !guess_takes_slot(layout, slot);
        add_field(list, layout, slot);
    }
    list.slots_listed = list.fields;
    if (!list.whole) {
        // No terminator was met, so the end is reckoned from the fields taken: 3 of them give 32 *
        // 3 + 33 = 129.
        list.end = 32U * list.fields + 33U;
    }
    list.salvage_record_size = list.record_size;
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
