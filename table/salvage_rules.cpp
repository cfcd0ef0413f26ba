/*
 * Walks the slots behind a table's intro and works out where a field list ends and what record
 * size it adds up to. scan_head asks salvage_list_complete and then salvage_takes_slot before it
 * counts a slot, so a change to either moves every forecast. forecast_salvage compares the
 * resulting counts with a descriptor list that was read separately.
 */
#include "salvage_rules.h"

namespace tabkit {

namespace {

struct ScanResult {
    std::uint16_t fields = 0;
    // Starts at 1 for the delete flag in front of each dBASE record: fields of 10 and 5 bytes give
    // 16.
    std::uint32_t record_size = 1;
};

// The scan as tabglean runs it over the slots in `head`: guessing, or asking
// with the first `accepted` slots answered yes.
ScanResult scan_head(TableLayout layout, std::span<const std::uint8_t> head, bool guess,
                     std::uint16_t accepted)
{
    ScanResult result;
    const std::size_t size = slot_size(layout);
    // The test is on the slot's end, so a slot cut off by the end of `head` is not counted: 100
    // bytes of III/IV hold the slots at 32 and 64 only.
    for (std::size_t at = intro_size(layout); at + size <= head.size(); at += size) {
        if (salvage_list_complete(layout, result.fields)) {
            break;
        }
        const FieldInfo slot = head.subspan(at, size);
        if (salvage_takes_slot(layout, guess, result.fields, result.record_size, slot) != SlotTaken::yes) {
            break;
        }
        const bool asks = layout == TableLayout::III_IV && !guess;
        if (asks && result.fields == accepted) {
            break;
        }
        ++result.fields;
        result.record_size += field_length(layout, slot);
    }
    return result;
}

}  // namespace

SlotTaken salvage_takes_slot(TableLayout layout, bool guess, std::uint16_t fields_written,
                             std::uint32_t record_size, FieldInfo slot)
{
    if (guess && layout == TableLayout::III_IV && !name_field_terminated(slot)) {
        return SlotTaken::guess_ends;
    }
    // 2046 slots make a header of 65,505 bytes; one more would make 65,537, which wraps to 1 in 16
    // bits.
    if (layout == TableLayout::III_IV && fields_written == III_IV_MAX_SLOTS) {
        return SlotTaken::header_full;
    }
    // The sum is 32 bits wide and cannot wrap here: 65,530 plus 5 is taken, plus 6 is not.
    if (record_size + field_length(layout, slot) > MAX_RECORD_SIZE) {
        return SlotTaken::record_size_full;
    }
    return SlotTaken::yes;
}

bool salvage_list_complete(TableLayout layout, std::uint16_t fields_written)
{
    return layout == TableLayout::II && fields_written == II_SLOT_COUNT;
}

std::uint8_t salvage_version(TableLayout layout, char type_char, bool memo_fields)
{
    if (layout == TableLayout::II || !memo_fields) {
        return version_for_layout(layout);
    }
    return type_char == '3' ? std::uint8_t{0x83} : std::uint8_t{0x8B};
}

const char* salvage_type_name(TableLayout layout, char type_char)
{
    if (layout == TableLayout::II) {
        return "dBASE II";
    }
    return type_char == '3' ? "dBASE III" : "dBASE IV";
}

SalvageForecast forecast_salvage(TableLayout layout, std::span<const std::uint8_t> head,
                                 const DescriptorList& list)
{
    SalvageForecast forecast;
    const ScanResult guessed = scan_head(layout, head, true, 0);
    forecast.record_size = guessed.record_size;
    if (layout == TableLayout::II) {
        // II takes its 32 slots in every mode, the stale ones behind the list too.
        forecast.guess_takes_list = list.whole;
        forecast.answers_take_list = list.whole;
        return forecast;
    }
    forecast.guess_takes_list = list.whole && guessed.fields == list.fields;
    forecast.answers_take_list = list.whole && scan_head(layout, head, false, list.fields).fields == list.fields;
    // The list's own record size replaces the guess's sum, even where the guess stops at another
    // slot.
    forecast.record_size = list.record_size;
    return forecast;
}

}  // namespace tabkit
