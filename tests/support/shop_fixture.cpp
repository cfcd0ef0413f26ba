/*
 * Builds the shop table from formatted text: each record is printed, the twelve are joined, and
 * table3 puts intro and slots before them. Both damaged variants start from a fresh copy of the
 * whole table.
 */
#include "shop_fixture.h"

#include <array>
#include <cstdio>
#include <string>

namespace tabkit::test {

namespace {

constexpr std::array<const char*, SHOP_RECORDS> ITEMS{"Apples", "Pears",  "Plums",  "Cherries", "Figs",   "Dates",
                                                      "Grapes", "Lemons", "Limes",  "Melons",   "Olives", "Quinces"};

}  // namespace

Bytes shop_record(std::size_t k)
{
    char text[256];
    // The widths add up to SHOP_RECORD, 1+12+8+8+1+4+6 = 40, in the slot order of shop_table; k =
    // 2 prints Plums, 3.75, 20240103, T, 14 and K102.
    std::snprintf(text, sizeof text, " %-12s%8.2f202401%02u%c%4uK%-5u", ITEMS[k], 1.25 * static_cast<double>(k + 1),
                  static_cast<unsigned>(k + 1), k % 2 == 0 ? 'T' : 'F', static_cast<unsigned>(7 * k),
                  static_cast<unsigned>(100 + k));
    return Bytes(text, text + SHOP_RECORD);
}

Bytes shop_records()
{
    Bytes all;
    for (std::size_t k = 0; k < SHOP_RECORDS; ++k) {
        all = all + shop_record(k);
    }
    return all;
}

Bytes shop_table()
{
    return table3({slot3("ITEM", 'C', 12), slot3("PRICE", 'N', 8, 2), slot3("BOUGHT", 'D', 8), slot3("PAID", 'L', 1),
                   slot3("QTY", 'N', 4), slot3("CODE", 'C', 6)},
                  shop_records(), SHOP_RECORDS);
}

Bytes shop_with_lost_start(std::size_t bytes)
{
    Bytes table = shop_table();
    std::fill_n(table.begin(), bytes, std::uint8_t{0});
    return table;
}

Bytes shop_with_header_overwritten()
{
    Bytes table = shop_table();
    for (std::size_t k = 0; k < SHOP_HEADER; ++k) {
        // The remainder stays within 0 to 60, so each byte falls in 0x80 to 0xBC.
        table[k] = static_cast<std::uint8_t>(0x80 + k * 7 % 61);
    }
    return table;
}

}  // namespace tabkit::test
