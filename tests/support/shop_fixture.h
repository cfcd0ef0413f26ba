// A table of twelve purchases built byte by byte, with a column of each kind
// the rebuild can tell from the values: ITEM C 12, PRICE N 8 2, BOUGHT D,
// PAID L, QTY N 4, CODE C 6; records of 40 bytes behind a header of 225.
#pragma once

#include <cstddef>

#include "table_fixture.h"

namespace tabkit::test {

inline constexpr std::size_t SHOP_HEADER = 225;
inline constexpr std::size_t SHOP_RECORD = 40;
inline constexpr std::size_t SHOP_RECORDS = 12;

Bytes shop_record(std::size_t k);
Bytes shop_records();
Bytes shop_table();

// The shop table with its first `bytes` bytes zeroed: 128 lose the intro and
// the descriptors of ITEM, PRICE and BOUGHT, whose values are bytes 1 to 28
// of each record.
Bytes shop_with_lost_start(std::size_t bytes = 128);

// The shop table with its whole header overwritten by bytes that are no
// zeros: nothing shows where the lost bytes end.
Bytes shop_with_header_overwritten();

}  // namespace tabkit::test
