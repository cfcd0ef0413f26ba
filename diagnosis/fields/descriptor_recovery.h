// The field descriptors that survive behind a lost start of a III/IV header
// (a zeroed or overwritten first sector): the slots at their places that read
// as descriptors up to the terminator, and the record size the records' own
// period gives, so that the bytes the lost descriptors covered are known.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "record_fields.h"
#include "table_source.h"

namespace tabkit {

struct LostStart {
    bool survivors = false;  // descriptors survive behind lost slots, up to a terminator
    bool by_records = false; // none survives: the records alone tell the sizes and the field count
    bool found = false;      // ... and the records' period tells the record size for certain
    std::string why;         // survivors, but not found: why not
    std::uint16_t lost = 0;  // slots lost at the start of the list: fields 1 to lost
    std::uint32_t first_slot_at = 0;  // the offset of the first surviving slot
    std::uint32_t terminator_at = 0;
    std::uint32_t header_size = 0;    // where the records begin: behind the terminator, or a backlink
    bool backlink = false;
    std::uint32_t record_size = 0;    // the records' period
    std::uint32_t lost_bytes = 0;     // bytes 1 to lost_bytes of each record: the lost fields' values
    std::int64_t records = 0;
    std::int64_t first_whole = 0;     // records before it lie in the lost bytes (by_records)
    std::vector<RecordField> surviving;  // their descriptors, at their offsets in the record
};

// A slot that reads as a descriptor a writer wrote: a name of a letter, then
// letters, digits or "_" up to its NUL, a type some version defines, a length
// the type allows. Stricter than the walk's test, since lost slots may hold anything.
bool reads_as_written_descriptor(FieldInfo slot);

// Looks for descriptors behind a lost start in `head` (the file's first
// bytes) and walks the records at the periods the file's size allows. Where
// none survives, the records alone tell the record size (the period of their
// flags), where they begin (the file's end less whole records and the marker)
// and so the header's size, 32 + 32 n + 1, or 263 more behind a backlink, and
// with it the n fields the list held.
LostStart find_lost_start(TableSource& source, std::span<const std::uint8_t> head);

}  // namespace tabkit
