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

// A dBASE 7 header: its version byte, and a terminator behind a 68-byte intro
// and 48-byte descriptors, inside the stated header size (a block of field
// properties may lie between). `head` holds the file's first bytes.
bool looks_like_dbase7(std::span<const std::uint8_t> head);
MemoFormat memo_format_for_version(std::uint8_t version);

// A field type byte that some dBASE or FoxPro version defines.
bool is_known_field_type(char type);
bool is_memo_type(char type);

// How a field's type and length fit the kind of table its version byte names.
enum class TypeFit {
    fits,
    not_in_version,  // a type this kind of table does not have
    length,          // a type of fixed length, with another length
};

// `version_known` false: the version is lost, and only the lengths are judged.
TypeFit field_type_fit(std::uint8_t version, bool version_known, char type, std::uint32_t length);

// The length the type always has, or 0 where it has several or any.
std::uint32_t fixed_length(char type, std::uint8_t version);

// Types whose field holds a pointer into the memo file.
bool is_memo_pointer_type(char type);

// A type only Visual FoxPro writes.
bool is_foxpro_only_type(char type);

// The name of the kind a version byte names, for the texts: "dBASE III".
const char* version_kind_name(std::uint8_t version);

// "dBASE II" or "dBASE III/IV".
const char* layout_name(TableLayout layout);

}  // namespace tabkit
