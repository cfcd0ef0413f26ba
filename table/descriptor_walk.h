// The field descriptors of a header as they lie in the file's first bytes,
// walked slot by slot to where the list ends. Works on bytes in memory.
#pragma once

#include <cstdint>
#include <span>

#include "table_layout.h"

namespace tabkit {

// The file's first bytes that a walk may need: the III/IV intro, the most
// slots a header can hold and the terminator's slot behind them.
inline constexpr std::size_t DESCRIPTOR_HEAD_SIZE = 32 + 32 * (III_IV_MAX_SLOTS + 1);

struct DescriptorList {
    std::uint16_t fields = 0;        // descriptors before the list's end
    std::uint16_t slots_listed = 0;  // slots a listing shows: II all 32 in the file, III/IV the fields
    bool whole = false;              // the list ends as a header does, every slot before a descriptor
    std::uint32_t end = 0;           // the offset right behind the terminator: the least header size
    std::uint32_t record_size = 1;   // 1 for the deletion flag and the field lengths
    // The same with each character field's decimals byte as the high byte of
    // its length, the way Clipper and FoxPro store lengths past 255.
    std::uint32_t record_size_wide = 1;
    bool memo_fields = false;        // a field of memo type
    bool null_behind_terminator = false;  // III/IV: a 0x00 right behind the terminator, as some writers pad
    // One slot inside the list that reads as no descriptor (a type byte no
    // version defines, a name that begins with 0x00), counted as a field since
    // descriptors and the terminator follow it; -1 for none.
    int damaged_slot = -1;
    // III/IV: no terminator where the stated header size puts it, but the
    // descriptors end there; the byte that stands in its place.
    bool terminator_lost = false;
    std::uint8_t lost_terminator_byte = 0;
};

// A field's length, wide or not: with `wide`, a character field's decimals
// byte is the high byte of its length.
std::uint32_t field_width(TableLayout layout, FieldInfo slot, bool wide);

// A slot that describes a field: not blank, and of a field type some version defines.
bool looks_like_descriptor(FieldInfo slot);

// `head` holds the file's first bytes, all of them when the file is shorter.
// III/IV: the slots from offset 32 up to the one that begins with the header
// terminator. II: the 32 slots from offset 8, the list up to the first blank one.
DescriptorList walk_descriptors(TableLayout layout, std::span<const std::uint8_t> head);

}  // namespace tabkit
