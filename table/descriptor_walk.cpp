#include "descriptor_walk.h"

#include "table_kinds.h"

namespace tabkit {

namespace {

constexpr std::size_t BACKLINK_BYTES = 263;

void add_field(DescriptorList& list, TableLayout layout, FieldInfo slot)
{
    ++list.fields;
    list.record_size += field_length(layout, slot);
    list.record_size_wide += field_width(layout, slot, true);
    list.memo_fields = list.memo_fields || is_memo_type(field_type(slot));
}

// The sum of 1 and the lengths of the slots from `first` on, up to the first blank one.
std::uint32_t ii_record_size(std::span<const std::uint8_t> head, std::size_t first)
{
    std::uint32_t size = 1;
    for (std::size_t k = first; k < II_SLOT_COUNT; ++k) {
        const std::size_t at = intro_size(TableLayout::II) + k * slot_size(TableLayout::II);
        if (at + slot_size(TableLayout::II) > head.size() || is_blank_slot(head.subspan(at, 16))) {
            break;
        }
        size += field_length(TableLayout::II, head.subspan(at, 16));
    }
    return size;
}

DescriptorList walk_ii(std::span<const std::uint8_t> head)
{
    constexpr TableLayout layout = TableLayout::II;
    DescriptorList list;
    list.end = II_HEADER_SIZE;
    const std::uint32_t stated_record_size =
        head.size() >= 8 ? read_le16(head[II_RECORD_SIZE_BYTE], head[II_RECORD_SIZE_BYTE + 1]) : 0;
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
            // One damaged type byte, where the stated record size counts the
            // slot and every descriptor behind it.
            if (list.damaged_slot < 0 && stated_record_size == list.record_size - 1 + ii_record_size(head, k)) {
                list.damaged_slot = static_cast<int>(k);
                add_field(list, layout, slot);
                continue;
            }
            odd = true;
            ended = true;
            continue;
        }
        add_field(list, layout, slot);
    }
    list.whole = !odd && (ended || list.fields == II_SLOT_COUNT);
    // The header ends at 520 with the terminator, or the 0x00 of a list of fewer than 32 fields.
    constexpr std::size_t TERMINATOR_AT = II_HEADER_SIZE - 1;
    if (list.whole && head.size() > TERMINATOR_AT && head[TERMINATOR_AT] != HEADER_TERMINATOR &&
        head[TERMINATOR_AT] != 0x00) {
        list.terminator_lost = true;
        list.lost_terminator_byte = head[TERMINATOR_AT];
    }
    return list;
}

// Where the slots from `at` on read as descriptors up to a terminator: its
// offset, or 0 where they do not.
std::size_t terminator_behind(std::span<const std::uint8_t> head, std::size_t at)
{
    for (std::size_t next = at; next < head.size(); next += 32) {
        if (head[next] == HEADER_TERMINATOR) {
            return next;
        }
        if (next + 32 > head.size() || !looks_like_descriptor(head.subspan(next, 32))) {
            return 0;
        }
    }
    return 0;
}

// The list ends at `at`: by its terminator there, or by the header size
// where another byte took the terminator's place.
void end_list_at(DescriptorList& list, std::span<const std::uint8_t> head, std::size_t at, bool terminator_lost)
{
    list.whole = true;
    if (terminator_lost) {
        list.terminator_lost = true;
        list.lost_terminator_byte = head[at];
    }
    list.end = static_cast<std::uint32_t>(at + 1);
    list.null_behind_terminator = at + 1 < head.size() && head[at + 1] == 0x00;
}

DescriptorList walk_iii_iv(std::span<const std::uint8_t> head);

// Record bytes behind a lost terminator may read as a descriptor or two;
// the stated header size still says where the list ended. False where it
// names no slot of the list walked.
bool list_to_stated_size(std::span<const std::uint8_t> head, std::size_t stated_header_size,
                         const DescriptorList& list, DescriptorList& shorter)
{
    constexpr TableLayout layout = TableLayout::III_IV;
    const std::size_t size = slot_size(layout);
    for (const std::size_t behind : {std::size_t{1}, 1 + BACKLINK_BYTES}) {
        const std::size_t at = stated_header_size - behind;
        if (stated_header_size > behind && at >= intro_size(layout) && (at - intro_size(layout)) % size == 0 &&
            at < intro_size(layout) + size * list.fields && head[at] != HEADER_TERMINATOR) {
            shorter = walk_iii_iv(head.first(at));
            end_list_at(shorter, head, at, true);
            shorter.slots_listed = shorter.fields;
            return true;
        }
    }
    return false;
}

DescriptorList walk_iii_iv(std::span<const std::uint8_t> head)
{
    constexpr TableLayout layout = TableLayout::III_IV;
    const std::size_t size = slot_size(layout);
    const std::size_t stated_header_size =
        head.size() >= 12 ? read_le16(head[III_IV_HEADER_SIZE_BYTE], head[III_IV_HEADER_SIZE_BYTE + 1]) : 0;
    // The terminator the stated header size puts at `at`, with or without a backlink behind it.
    const auto stated_end_at = [&](std::size_t at) {
        return stated_header_size == at + 1 || stated_header_size == at + 1 + BACKLINK_BYTES;
    };
    DescriptorList list;
    for (std::size_t at = intro_size(layout); at < head.size(); at += size) {
        // A name whose first byte became 0x0D: descriptors and the terminator the
        // stated header size names still follow.
        const bool name_like_terminator =
            head[at] == HEADER_TERMINATOR && list.damaged_slot < 0 && at + size <= head.size() &&
            is_known_field_type(field_type(head.subspan(at, size))) && [&] {
                const std::size_t terminator = terminator_behind(head, at + size);
                return terminator != 0 && stated_end_at(terminator);
            }();
        if (name_like_terminator) {
            list.damaged_slot = list.fields;
            add_field(list, layout, head.subspan(at, size));
            continue;
        }
        if (head[at] == HEADER_TERMINATOR) {
            end_list_at(list, head, at, false);
            break;
        }
        if (list.fields == III_IV_MAX_SLOTS || at + size > head.size()) {
            break;
        }
        const FieldInfo slot = head.subspan(at, size);
        if (looks_like_descriptor(slot)) {
            add_field(list, layout, slot);
            continue;
        }
        if (stated_end_at(at) && list.damaged_slot < 0) {
            // The list ends where the stated header size says; its terminator is overwritten.
            end_list_at(list, head, at, true);
            break;
        }
        const std::size_t terminator = list.damaged_slot < 0 ? terminator_behind(head, at + size) : 0;
        if (terminator != 0 && (stated_end_at(terminator) || terminator > at + size)) {
            // One slot damaged, with descriptors and the terminator behind it.
            list.damaged_slot = list.fields;
            add_field(list, layout, slot);
            continue;
        }
        break;  // the list ran into something that is no descriptor
    }
    if (DescriptorList shorter; !list.whole && list.damaged_slot < 0 &&
                                list_to_stated_size(head, stated_header_size, list, shorter)) {
        return shorter;
    }
    list.slots_listed = list.fields;
    if (!list.whole) {
        list.end = header_size_for(layout, list.fields);
    }
    return list;
}

}  // namespace

std::uint32_t field_width(TableLayout layout, FieldInfo slot, bool wide)
{
    const std::uint32_t length = field_length(layout, slot);
    if (wide && layout == TableLayout::III_IV && field_type(slot) == 'C') {
        return length + 256U * field_decimals(layout, slot);
    }
    return length;
}

bool looks_like_descriptor(FieldInfo slot)
{
    return !is_blank_slot(slot) && is_known_field_type(field_type(slot));
}

DescriptorList walk_descriptors(TableLayout layout, std::span<const std::uint8_t> head)
{
    return layout == TableLayout::II ? walk_ii(head) : walk_iii_iv(head);
}

}  // namespace tabkit
