// Facts about the kinds of table met beyond the two layouts: version bytes,
// memo files, the backlink, the field types. Nothing here touches a file.
#pragma once

#include <cstdint>
#include <span>

#include "table_layout.h"

namespace tabkit {

// Visual FoxPro keeps this many bytes behind the header terminator, counted
// in the stated header size.
inline constexpr std::uint32_t BACKLINK_SIZE = 263;

// The memo file a version byte goes with.
enum class MemoFormat { none, dbt_iii, dbt_iv, fpt };

bool is_known_version(std::uint8_t version);
bool is_backlink_version(std::uint8_t version);  // 0x30, 0x31, 0x32
bool is_dbase7_version(std::uint8_t version);    // 0x04, 0x8C: another layout altogether

// A dBASE 7 header: its version byte, and the terminator where its stated
// header size says, behind a 68-byte intro and 48-byte descriptors. `head`
// holds the file's first bytes.
bool looks_like_dbase7(std::span<const std::uint8_t> head);
MemoFormat memo_format_for_version(std::uint8_t version);

// A field type byte that some dBASE or FoxPro version defines.
bool is_known_field_type(char type);
bool is_memo_type(char type);

// "dBASE II" or "dBASE III/IV".
const char* layout_name(TableLayout layout);

}  // namespace tabkit
