// What a table's header says, and what its field descriptors and its size say
// instead. Works on bytes in memory; reads no file.
#pragma once

#include <cstdint>
#include <span>

#include "table_layout.h"

namespace tabkit {

// Enough bytes for the intro, the most slots a header can hold and one more.
inline constexpr std::size_t CHECK_HEAD_SIZE = 32 + 32 * (III_IV_MAX_SLOTS + 1);

// Where a III/IV header may end: some versions put a 263-byte backlink
// behind the terminator.
enum class Backlink { none, present, cannot_tell };
inline constexpr std::uint32_t BACKLINK_SIZE = 263;

struct HeaderCheck {
    TableLayout layout;
    std::uint8_t version;
    bool version_known;
    TableDate date;
    std::uint32_t stated_count;
    std::uint16_t stated_header_size;
    std::uint16_t stated_record_size;

    // The field list: slots up to the header terminator (III/IV), or up to the
    // first blank slot of the 32 (II).
    std::uint16_t slots_listed;   // slots the listing shows
    std::uint16_t fields;         // descriptors that make up the field list
    bool terminated;              // the list ends where a header does
    bool salvage_guess_stops;     // tabglean's guess would end right behind the list
    Backlink backlink;
    std::uint32_t implied_header_size;  // where the descriptors end (III/IV, without backlink)
    std::uint32_t implied_record_size;  // 1 + the field lengths

    // The sizes the records are laid out by: the descriptors' where they are
    // whole, else what the intro states.
    bool header_size_fits;
    bool record_size_fits;
    std::uint32_t header_size;
    std::uint32_t record_size;
};

HeaderCheck check_header(std::span<const std::uint8_t> head, std::int64_t file_size);

// Records by size and what lies behind the last whole one.
struct TailCheck {
    bool computable;        // record size not 0 and the file reaches past the header
    std::int64_t records;   // whole records behind the header
    std::int64_t left_over; // bytes behind the last whole record
};

TailCheck check_tail(const HeaderCheck& header, std::int64_t file_size);

}  // namespace tabkit
