#include "table_kinds.h"

#include <cstring>

namespace tabkit {

bool is_known_version(std::uint8_t version)
{
    switch (version) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32:
    case 0x43: case 0x63: case 0x83: case 0x84: case 0x8B: case 0x8C: case 0x8E: case 0xCB: case 0xF5: case 0xFB:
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
    // Twelve bytes cover the version at 0 and the header size at 8 and 9, both read before the
    // walk.
    if (head.size() < 12 || !is_dbase7_version(head[0])) {
        return false;
    }
    // The terminator behind its descriptors, inside the stated header: a block
    // of field properties may follow it.
    const std::size_t header_size = read_le16(head[8], head[9]);
    // Only offsets 68, 116, 164 and so on are tested, so a 0x0D inside a descriptor does not end
    // the list. A list that runs past `head` gives false.
    for (std::size_t at = INTRO; at < header_size && at < head.size(); at += DESCRIPTOR) {
        if (head[at] == HEADER_TERMINATOR) {
            return true;
        }
    }
    return false;
}

MemoFormat memo_format_for_version(std::uint8_t version)
{
    switch (version) {
    case 0x83: return MemoFormat::dbt_iii;
    // 0x84: version 4 with the memo bit, as Perl XBase writes dBASE IV memo tables.
    case 0x84: case 0x8B: case 0x8C: case 0xCB: return MemoFormat::dbt_iv;
    case 0x30: case 0x31: case 0x32: case 0xF5: case 0xFB: return MemoFormat::fpt;
    default: return MemoFormat::none;
    }
}

// strchr also finds the NUL that ends its string, so a type byte of 0 must be ruled out first or
// it would pass as known.
bool is_known_field_type(char type)
{
    // dBASE: C N L D M F B G P; FoxPro adds Y T I V @ O + 0 (null flags) Q W.
    return type != '\0' && std::strchr("CNLDMFBGPYTIV@O+0QW", type) != nullptr;
}

bool is_memo_type(char type)
{
    return type == 'M';
}

namespace {

// The field types each kind of table has.
const char* types_of_version(std::uint8_t version)
{
    switch (version) {
    case 0x02: return "CNL";
    case 0x03: return "CNFLD";
    case 0x83: return "CNFLDM";
    case 0x84: case 0x8B: case 0x43: case 0x63: case 0xCB: return "CNFLDMBG";
    case 0xF5: case 0xFB: return "CNFLDMGP";
    case 0x30: case 0x31: case 0x32: return "CNFLDMGPIYTBVQW0";
    default: return nullptr;  // the rare kinds: any type some version defines
    }
}

}  // namespace

std::uint32_t fixed_length(char type, std::uint8_t version)
{
    switch (type) {
    case 'L': return 1;
    case 'D': return 8;
    case 'I': return 4;
    case 'Y': case 'T': return 8;
    case 'W': return 4;
    case 'B': return is_backlink_version(version) ? 8 : 10;
    default: return 0;
    }
}

TypeFit field_type_fit(std::uint8_t version, bool version_known, char type, std::uint32_t length)
{
    const char* types = version_known ? types_of_version(version) : nullptr;
    if (types != nullptr && (type == '\0' || std::strchr(types, type) == nullptr)) {
        return TypeFit::not_in_version;
    }
    // With the version lost, 0 stands in and B gets 10; the condition below then lets 8 pass as
    // well. Under a known 0x8B, a B field of 8 bytes is a length misfit. A result of 0 means that
    // this test accepts any length.
    const std::uint32_t fixed = fixed_length(type, version_known ? version : 0);
    if (fixed != 0 && length != fixed && !(type == 'B' && !version_known && (length == 8 || length == 10))) {
        return TypeFit::length;
    }
    // Memo pointers are 10 digits, or 4 bytes in Visual FoxPro.
    if (is_memo_pointer_type(type) && length != 10 && length != 4) {
        return TypeFit::length;
    }
    return TypeFit::fits;
}

bool is_memo_pointer_type(char type)
{
    return type == 'M' || type == 'G' || type == 'P';
}

bool is_foxpro_only_type(char type)
{
    return type != '\0' && std::strchr("IYTBVQW0", type) != nullptr;
}

const char* version_kind_name(std::uint8_t version)
{
    switch (version) {
    case 0x02: return "dBASE II";
    case 0x03: return "dBASE III";
    case 0x83: return "dBASE III with memo";
    case 0x84: case 0x8B: return "dBASE IV with memo";
    case 0x43: case 0x63: case 0xCB: return "dBASE IV SQL";
    case 0xF5: return "FoxPro 2 with memo";
    case 0xFB: return "FoxBASE";
    case 0x30: case 0x31: case 0x32: return "Visual FoxPro";
    default: return "dBASE";
    }
}

const char* layout_name(TableLayout layout)
{
    return layout == TableLayout::II ? "dBASE II" : "dBASE III/IV";
}

}  // namespace tabkit
