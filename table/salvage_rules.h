// tabglean's rules in one place: where its field list stops, the version,
// date and type name of the header it writes, and what it would make of a
// header, so that tabcheck never prints a salvage that stops elsewhere.
#pragma once

#include <cstdint>
#include <span>

#include "descriptor_walk.h"
#include "table_layout.h"

namespace tabkit {

// The date every header tabglean writes carries, 25 December 1989, so that two
// runs give the same bytes; tabrescue sets it where the old date is no date.
inline constexpr TableDate SALVAGE_DATE{89, 12, 25};

// dBASE III's own limit on fields; tabglean warns past it when told "3".
inline constexpr std::uint16_t III_MAX_FIELDS = 128;

// What the scan does with the next slot.
enum class SlotTaken {
    yes,
    guess_ends,        // the guess takes a III/IV slot only while its name field ends in NUL
    header_full,       // a further III/IV slot would pass the 16-bit header size
    record_size_full,  // the slot would take the record size past 65,535
};

// The one stop rule, for the scan itself and for every prediction of it.
// `fields_written` and `record_size` are the scan's totals before the slot.
SlotTaken salvage_takes_slot(TableLayout layout, bool guess, std::uint16_t fields_written,
                             std::uint32_t record_size, FieldInfo slot);

// A II list is complete with its 32 slots, whatever they hold.
bool salvage_list_complete(TableLayout layout, std::uint16_t fields_written);

// The version byte tabglean writes: 2 for II; for III/IV 3, or with a memo
// field 0x83 when told "3" and 0x8B otherwise.
std::uint8_t salvage_version(TableLayout layout, char type_char, bool memo_fields);

// "dBASE II", "dBASE III" or "dBASE IV", as tabglean's type argument names them.
const char* salvage_type_name(TableLayout layout, char type_char);

// What tabglean would make of the header in `head` (the file's first bytes).
struct SalvageForecast {
    bool guess_takes_list = false;    // its guess takes exactly the descriptors of `list`
    bool answers_take_list = false;   // so does answering yes to each of them and no behind them
    std::uint32_t record_size = 1;    // the record size its header would state
};

SalvageForecast forecast_salvage(TableLayout layout, std::span<const std::uint8_t> head,
                                 const DescriptorList& list);

}  // namespace tabkit
