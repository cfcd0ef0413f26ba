#include "table_kinds.h"

#include <cstring>

namespace tabkit {

bool is_known_version(std::uint8_t version)
{
    switch (version) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32:
    case 0x43: case 0x63: case 0x83: case 0x8B: case 0x8C: case 0x8E: case 0xCB: case 0xF5: case 0xFB:
        return true;
    default:
        return false;
    }
}

bool is_backlink_version(std::uint8_t version)
{
    return version == 0x30 || version == 0x31 || version == 0x32;
}

bool is_dbase7_version(std::uint8_t version)
{
    return version == 0x04 || version == 0x8C;
}

bool looks_like_dbase7(std::span<const std::uint8_t> head)
{
    constexpr std::size_t INTRO = 68;
    constexpr std::size_t DESCRIPTOR = 48;
    if (head.size() < 12 || !is_dbase7_version(head[0])) {
        return false;
    }
    const std::size_t header_size = read_le16(head[8], head[9]);
    return header_size > INTRO && (header_size - INTRO - 1) % DESCRIPTOR == 0 && header_size <= head.size() &&
           head[header_size - 1] == HEADER_TERMINATOR;
}

MemoFormat memo_format_for_version(std::uint8_t version)
{
    switch (version) {
    case 0x83: return MemoFormat::dbt_iii;
    case 0x8B: case 0x8C: case 0xCB: return MemoFormat::dbt_iv;
    case 0x30: case 0x31: case 0x32: case 0xF5: case 0xFB: return MemoFormat::fpt;
    default: return MemoFormat::none;
    }
}

bool is_known_field_type(char type)
{
    // dBASE: C N L D M F B G P; FoxPro adds Y T I V @ O + 0 (null flags) Q W.
    return type != '\0' && std::strchr("CNLDMFBGPYTIV@O+0QW", type) != nullptr;
}

bool is_memo_type(char type)
{
    return type == 'M';
}

const char* layout_name(TableLayout layout)
{
    return layout == TableLayout::II ? "dBASE II" : "dBASE III/IV";
}

}  // namespace tabkit
