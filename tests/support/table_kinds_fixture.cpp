#include "table_kinds_fixture.h"

#include <algorithm>
#include <string>

#include "glean_fixture.h"

namespace tabkit::test {

Bytes with_byte(Bytes bytes, std::size_t at, std::uint8_t value)
{
    bytes[at] = value;
    return bytes;
}

Bytes with_bytes(Bytes bytes, std::size_t at, const Bytes& values)
{
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<long>(at));
    return bytes;
}

Bytes with_inserted(Bytes bytes, std::size_t at, const Bytes& values)
{
    bytes.insert(bytes.begin() + static_cast<long>(at), values.begin(), values.end());
    return bytes;
}

// The 8-byte intro of a dBASE II table zeroed.
Bytes zero_intro2(Bytes bytes)
{
    std::fill(bytes.begin(), bytes.begin() + 8, std::uint8_t{0});
    return bytes;
}

Bytes cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

std::uint64_t fnv1a_64(const Bytes& bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 0x100000001B3ULL;
    }
    return hash;
}

Bytes slots_of(const std::vector<Bytes>& slots)
{
    Bytes all;
    for (const Bytes& slot : slots) {
        all = all + slot;
    }
    return all;
}

// A slot whose 11 name bytes are given whole, NUL or not.
Bytes raw_slot3(const Bytes& name_bytes, char type, std::uint8_t length)
{
    return with_bytes(slot3("", type, length), 0, name_bytes);
}

// A III/IV table with `gap` bytes between terminator and records, and an end as given.
Bytes table3_with(std::uint8_t version, const std::vector<Bytes>& slots, const Bytes& gap, const Bytes& records,
                  std::uint32_t count, const Bytes& end)
{
    unsigned record_size = 1;
    for (const Bytes& slot : slots) {
        record_size += slot[16];
    }
    const auto header_size = static_cast<std::uint16_t>(32 * slots.size() + 33 + gap.size());
    return intro3(count, header_size, static_cast<std::uint16_t>(record_size), version) + slots_of(slots) +
           Bytes{0x0D} + gap + records + end;
}

// A Visual FoxPro table: the 263-byte backlink of a free table, no end-of-file marker.
Bytes foxpro_table()
{
    return table3_with(0x30, people_slots(), Bytes(263, 0), people_records(), 2, {});
}

// NAME C 10 and NOTE M 10, two records whose memos are blocks 1 and 2.
std::vector<Bytes> memo_slots()
{
    return {slot3("NAME", 'C', 10), slot3("NOTE", 'M', 10)};
}

Bytes memo_records()
{
    return bytes_of(" Ada                1") + bytes_of(" Bob                2");
}

Bytes memo_table(std::uint8_t version)
{
    return table3_with(version, memo_slots(), {}, memo_records(), 2, {0x1A});
}

// dBASE III memo files end each memo with two markers; dBASE IV's blocks open
// with FF FF 08 00 and the memo's length, its header holds the block size at
// 20. Memos "first" and "second" in blocks 1 and 2, the next free block 3.
Bytes dbt_iii()
{
    return Bytes{3} + Bytes(511, 0) + bytes_of("first\x1A\x1A") + Bytes(505, 0) + bytes_of("second\x1A\x1A") +
           Bytes(504, 0);
}

Bytes dbt_iv()
{
    return Bytes{3} + Bytes(19, 0) + Bytes{0x00, 0x02} + Bytes(490, 0) + Bytes{0xFF, 0xFF, 0x08, 0x00, 13, 0, 0, 0} +
           bytes_of("first") + Bytes(499, 0) + Bytes{0xFF, 0xFF, 0x08, 0x00, 14, 0, 0, 0} + bytes_of("second") +
           Bytes(498, 0);
}

Bytes fpt_64(std::uint32_t next_free)
{
    return Bytes{0, 0, 0, static_cast<std::uint8_t>(next_free), 0, 0, 0, 64} + Bytes(504, 0) +
           Bytes{0, 0, 0, 1, 0, 0, 0, 5} + bytes_of("first") + Bytes(51, 0) + Bytes{0, 0, 0, 1, 0, 0, 0, 6} +
           bytes_of("second") + Bytes(50, 0);
}

// A dBASE II table: NAME C 20 and PRICE N 9 2 in 32 slots, nine records.
Bytes ii_slots()
{
    return slot2("NAME", 'C', 20) + slot2("PRICE", 'N', 9, 2) + repeat(Bytes(16, 0), 30);
}

Bytes ii_records()
{
    Bytes records;
    for (int i = 0; i < 9; ++i) {
        records = records + bytes_of(" Item0" + std::to_string(i) + "                1234.50");
    }
    return records;
}

Bytes ii_table()
{
    return intro2(9, 30) + ii_slots() + Bytes{0x0D} + ii_records() + Bytes{0x1A};
}

// tabglean's II rule: the terminator only behind 32 fields in use.
Bytes ii_salvaged()
{
    return with_bytes(with_byte(ii_table(), 520, 0x00), 1, Bytes{9, 0, 12, 25, 89});
}

// The first 32 bytes as tabglean builds them, with the count tabmend stores.
Bytes salvaged_intro(std::uint8_t version, std::uint32_t count, std::uint16_t header_size,
                     std::uint16_t record_size)
{
    return with_bytes(intro3(count, header_size, record_size, version), 1, Bytes{89, 12, 25});
}

// 1311 records of 100 bytes: their end lies 28 bytes past a 128 KiB block.
Bytes block_boundary_table()
{
    Bytes records;
    for (int i = 0; i < 1311; ++i) {
        Bytes record = bytes_of(" row " + std::to_string(i));
        record.resize(100, ' ');
        records = records + record;
    }
    return table3({slot3("TEXT", 'C', 99)}, records, 1311);
}

Bytes fields_2046_table()
{
    std::vector<Bytes> slots;
    for (int i = 0; i < 2046; ++i) {
        slots.push_back(slot3(std::string("F").append(std::to_string(i)), 'C', 1));
    }
    return table3(slots, Bytes{' '} + Bytes(2046, 'x'), 1);
}

Bytes names_behind_nul_slots()
{
    return slots_of({raw_slot3(bytes_of(std::string("PROCODE\0g\x15r", 11)), 'C', 10),
                     raw_slot3(bytes_of("ELEVENCHARS"), 'N', 3), slot3("BORN", 'D', 8)});
}

Bytes names_behind_nul_table()
{
    return intro3(2, 129, 22) + names_behind_nul_slots() + Bytes{0x0D} + people_records() + Bytes{0x1A};
}

}  // namespace tabkit::test
