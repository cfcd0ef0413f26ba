// Tables of every kind that users bring, built byte by byte for the tests of
// tabcheck and tabrescue: FoxPro with its backlink, memo tables with their
// memo files, dBASE II, and the odd ones real writers make.
#pragma once

#include <cstdint>
#include <vector>

#include "table_fixture.h"

namespace tabkit::test {

Bytes with_byte(Bytes bytes, std::size_t at, std::uint8_t value);

Bytes with_bytes(Bytes bytes, std::size_t at, const Bytes& values);

// `values` put in at `at`, the bytes behind moved on.
Bytes with_inserted(Bytes bytes, std::size_t at, const Bytes& values);

// The 8-byte intro of a dBASE II table zeroed.
Bytes zero_intro2(Bytes bytes);

Bytes cut(Bytes bytes, std::size_t size);

// FNV-1a of 64 bits over the whole of `bytes`: what an undo file keeps of
// each file before and after a rescue.
std::uint64_t fnv1a_64(const Bytes& bytes);

Bytes slots_of(const std::vector<Bytes>& slots);

// A slot whose 11 name bytes are given whole, NUL or not.
Bytes raw_slot3(const Bytes& name_bytes, char type, std::uint8_t length);

// A III/IV table with `gap` bytes between terminator and records, and an end as given.
Bytes table3_with(std::uint8_t version, const std::vector<Bytes>& slots, const Bytes& gap, const Bytes& records,
                  std::uint32_t count, const Bytes& end);

// A Visual FoxPro table: the 263-byte backlink of a free table, no end-of-file marker.
Bytes foxpro_table();

// NAME C 10 and NOTE M 10, two records whose memos are blocks 1 and 2.
std::vector<Bytes> memo_slots();

Bytes memo_records();

Bytes memo_table(std::uint8_t version);

// dBASE III memo files end each memo with two markers; dBASE IV's blocks open with FF FF 08 00.
Bytes dbt_iii();

Bytes dbt_iv();

// A FoxPro memo file of 64-byte blocks, its memos "first" and "second" in blocks 8 and 9.
Bytes fpt_64(std::uint32_t next_free = 10);

// A dBASE II table: NAME C 20 and PRICE N 9 2 in 32 slots, nine records.
Bytes ii_slots();

Bytes ii_records();

Bytes ii_table();

// tabglean's II rule: the terminator only behind 32 fields in use.
Bytes ii_salvaged();

// The first 32 bytes as tabglean builds them, with the count tabmend stores.
Bytes salvaged_intro(std::uint8_t version, std::uint32_t count, std::uint16_t header_size,
                     std::uint16_t record_size);

// 1311 records of 100 bytes: their end lies 28 bytes past a 128 KiB block.
Bytes block_boundary_table();

Bytes fields_2046_table();

Bytes names_behind_nul_slots();

Bytes names_behind_nul_table();

}  // namespace tabkit::test
