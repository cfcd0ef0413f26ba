/*
 * Sets what a header states against what its field descriptors add up to. The version byte picks
 * the layout, the layout picks one of two slot walks, and the walk fills in the implied sizes that
 * are then compared with the stated ones. Where the field list is whole its sizes win over the
 * stated ones. The tail check divides the file by these chosen sizes, so it has to run on a result
 * of the header check.
 */
#include "header_check.h"

#include <algorithm>

namespace tabkit {

namespace {

bool has_backlink(std::uint8_t version)
{
    return version == 0x30 || version == 0x31 || version == 0x32;
}

bool is_known_version(std::uint8_t version)
{
    switch (version) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32:
    case 0x43: case 0x63: case 0x83: case 0x8B: case 0x8E: case 0xCB: case 0xF5: case 0xFB:
        return true;
    default:
        return false;
    }
}

std::uint32_t read_le32(std::span<const std::uint8_t> bytes)
{
    std::uint32_t value = 0;
    // Goes from the highest byte down, as the lowest is stored first: 10 27 00 00 in hex gives 39,
    // then 39 * 256 + 16 = 10000.
    for (std::size_t i = 4; i-- > 0;) {
        value = value * 256U + bytes[i];
    }
    return value;
}

// Slots behind the first blank one still count as listed, but they no longer add to the fields or
// the record size. The header size does not depend on the fields in this layout.
void walk_ii_slots(std::span<const std::uint8_t> head, HeaderCheck& check)
{
    bool list_ended = false;
    for (std::size_t k = 0; k < II_SLOT_COUNT; ++k) {
        const std::size_t at = intro_size(TableLayout::II) + k * slot_size(TableLayout::II);
        if (at + slot_size(TableLayout::II) > head.size()) {
            break;
        }
        const FieldInfo slot = head.subspan(at, slot_size(TableLayout::II));
        ++check.slots_listed;
        if (is_blank_slot(slot)) {
            list_ended = true;
        }
        if (!list_ended) {
            ++check.fields;
            check.implied_record_size += field_length(TableLayout::II, slot);
        }
    }
    // A list that fills every slot has no blank one to end it and is whole all the same. If the
    // bytes run out before either happens, this stays false.
    check.terminated = list_ended || check.fields == II_SLOT_COUNT;
    check.implied_header_size = II_HEADER_SIZE;
}

void walk_iii_iv_slots(std::span<const std::uint8_t> head, HeaderCheck& check)
{
    const std::size_t size = slot_size(TableLayout::III_IV);
    // The bound on the fields also ends the walk when no terminator turns up, which leaves the
    // list unterminated.
    for (std::size_t at = intro_size(TableLayout::III_IV); check.fields < III_IV_MAX_SLOTS; at += size) {
        if (at >= head.size()) {
            break;
        }
        // Tested before asking for a full slot, because the terminator is a single byte and may be
        // the last one there is.
        if (head[at] == HEADER_TERMINATOR) {
            check.terminated = true;
            // What a guess reads behind the list: the terminator and what follows.
            check.salvage_guess_stops = at + size > head.size() ||
                                        !name_field_terminated(head.subspan(at, size));
            break;
        }
        if (at + size > head.size() || !name_field_terminated(head.subspan(at, size))) {
            break;  // no descriptor: the list ran into something else
        }
        ++check.fields;
        check.implied_record_size += field_length(TableLayout::III_IV, head.subspan(at, size));
    }
    check.slots_listed = check.fields;
    // 32 bytes of intro, 32 for each descriptor and 1 for the terminator: three fields give 32 * 3
    // + 33 = 129.
    check.implied_header_size = 32U * check.fields + 33U;
}

}  // namespace

HeaderCheck check_header(std::span<const std::uint8_t> head, std::int64_t file_size)
{
    HeaderCheck check{};
    HeaderPrefix prefix{};
    // A head shorter than the prefix leaves the rest zero, so the fixed offsets below can be read
    // whatever the length.
    std::copy_n(head.begin(), std::min(head.size(), prefix.size()), prefix.begin());
    check.version = prefix[0];
    check.layout = layout_from_version(check.version);
    check.version_known = is_known_version(check.version);
    check.stated_header_size = intro_header_size(check.layout, prefix);
    check.stated_record_size = intro_record_size(check.layout, prefix);
    // The byte for the deletion flag at the start of each record. It must be set before the walk,
    // which adds the field lengths to it.
    check.implied_record_size = 1;
    if (check.layout == TableLayout::II) {
        check.date = TableDate{prefix[5], prefix[3], prefix[4]};
        check.stated_count = read_le16(prefix[1], prefix[2]);
        walk_ii_slots(head.first(std::min<std::size_t>(head.size(), static_cast<std::size_t>(file_size))), check);
        check.backlink = Backlink::none;
    } else {
        check.date = TableDate{prefix[1], prefix[2], prefix[3]};
        check.stated_count = read_le32(std::span(prefix).subspan(4, 4));
        walk_iii_iv_slots(head.first(std::min<std::size_t>(head.size(), static_cast<std::size_t>(file_size))), check);
        // An unknown version leaves the backlink open, and the size check below then accepts the
        // header with or without one.
        check.backlink = has_backlink(check.version) ? Backlink::present
                         : check.version_known      ? Backlink::none
                                                    : Backlink::cannot_tell;
    }

    const bool list_whole = check.terminated && check.fields > 0;
    // With three fields this is 129 + 263 = 392.
    const std::uint32_t with_backlink = check.implied_header_size + BACKLINK_SIZE;
    switch (check.backlink) {
    case Backlink::none: check.header_size_fits = check.stated_header_size == check.implied_header_size; break;
    case Backlink::present: check.header_size_fits = check.stated_header_size == with_backlink; break;
    case Backlink::cannot_tell:
        check.header_size_fits = check.stated_header_size == check.implied_header_size ||
                                 check.stated_header_size == with_backlink;
        break;
    }
    check.record_size_fits = check.stated_record_size == check.implied_record_size;
    check.header_size = check.stated_header_size;
    check.record_size = check.stated_record_size;
    // An empty or unterminated list proves nothing about the sizes, so the stated ones stay. If
    // the backlink is open and neither size fits, the size without a backlink is taken.
    if (list_whole) {
        if (!check.header_size_fits) {
            check.header_size = check.backlink == Backlink::present ? with_backlink : check.implied_header_size;
        }
        check.record_size = check.implied_record_size;
    }
    return check;
}

TailCheck check_tail(const HeaderCheck& header, std::int64_t file_size)
{
    TailCheck tail{};
    // Guards the division below against a record size of zero, and against a header that reaches
    // past the end of the file. When it is false both counts stay zero. With a 129-byte header and
    // 50-byte records, a file of 1130 bytes has 1001 behind the header: 20 records and 1 byte left
    // over.
    tail.computable = header.record_size != 0 && file_size >= header.header_size;
    if (tail.computable) {
        tail.records = (file_size - header.header_size) / header.record_size;
        tail.left_over = (file_size - header.header_size) % header.record_size;
    }
    return tail;
}

}  // namespace tabkit
