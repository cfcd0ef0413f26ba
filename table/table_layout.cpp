/*
 * Reads and writes the fields of a table header at byte positions chosen by layout. read_intro
 * takes the layout from the version byte and hands over to read_intro_as, which gathers date,
 * count and sizes through the single-field readers. build_intro makes a new intro with count 0,
 * and store_record_count sets the count in a whole header block. The functions share no state, and
 * the caller must pass blocks long enough for the layout it names.
 */
#include "table_layout.h"

#include <algorithm>

namespace tabkit {

namespace {

// Byte positions inside a slot, per layout.
constexpr std::size_t NAME_END_BYTE = 10;
constexpr std::size_t TYPE_BYTE = 11;
constexpr std::size_t II_LENGTH_BYTE = 12;
constexpr std::size_t II_DECIMALS_BYTE = 15;
constexpr std::size_t III_IV_LENGTH_BYTE = 16;
constexpr std::size_t III_IV_DECIMALS_BYTE = 17;

constexpr std::uint8_t II_VERSION = 2;

constexpr std::uint8_t III_IV_VERSION = 3;

std::uint8_t low_byte(std::int32_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

// Every byte but 2 counts as III/IV, damaged ones included. version_for_layout does not undo this:
// 0x83 gives III_IV, and III_IV gives 3.
TableLayout layout_from_version(std::uint8_t version)
{
    return version == II_VERSION ? TableLayout::II : TableLayout::III_IV;
}

std::uint8_t version_for_layout(TableLayout layout)
{
    return layout == TableLayout::II ? II_VERSION : III_IV_VERSION;
}

std::size_t intro_size(TableLayout layout)
{
    return layout == TableLayout::II ? 8 : 32;
}

std::size_t slot_size(TableLayout layout)
{
    return layout == TableLayout::II ? 16 : 32;
}

// 33 is the 32-byte intro plus the terminator, so 3 slots give 129. `slots` must not exceed
// III_IV_MAX_SLOTS, or the cast wraps; II ignores it, as its header has one size.
std::uint16_t header_size_for(TableLayout layout, std::uint16_t slots)
{
    if (layout == TableLayout::II) {
        return II_HEADER_SIZE;
    }
    return static_cast<std::uint16_t>(32U * slots + 33U);
}

std::uint16_t intro_header_size(TableLayout layout, const HeaderPrefix& prefix)
{
    if (layout == TableLayout::II) {
        return II_HEADER_SIZE;  // bytes 8-9 of a II table belong to slot 0
    }
    return read_le16(prefix[III_IV_HEADER_SIZE_BYTE], prefix[III_IV_HEADER_SIZE_BYTE + 1]);
}

std::uint16_t intro_record_size(TableLayout layout, const HeaderPrefix& prefix)
{
    const std::size_t at = layout == TableLayout::II ? II_RECORD_SIZE_BYTE : III_IV_RECORD_SIZE_BYTE;
    return read_le16(prefix[at], prefix[at + 1]);
}

CountField record_count_field(TableLayout layout)
{
    if (layout == TableLayout::II) {
        return {II_COUNT_BYTE, II_COUNT_WIDTH};
    }
    return {III_IV_COUNT_BYTE, III_IV_COUNT_WIDTH};
}

std::uint16_t read_le16(std::uint8_t low, std::uint8_t high)
{
    return static_cast<std::uint16_t>(low + 256U * high);
}

// The inverse of read_le16: 577 is stored as 0x41, 0x02 and read back as 65 + 256 * 2.
void write_le16(std::uint16_t value, std::span<std::uint8_t, 2> bytes)
{
    bytes[0] = static_cast<std::uint8_t>(value % 256U);
    bytes[1] = static_cast<std::uint8_t>(value / 256U);
}

// Judged by the first byte alone, so a slot with old bytes behind it still counts as blank.
bool is_blank_slot(FieldInfo slot)
{
    return slot[0] == 0x00 || slot[0] == HEADER_TERMINATOR;
}

// Only the last byte of the 11-byte name field is tested: a short name with its NUL earlier but a
// nonzero byte 10 gives false.
bool name_field_terminated(FieldInfo slot)
{
    return slot[NAME_END_BYTE] == 0x00;
}

// The view points into the slot's own bytes and must not outlive them.
std::string_view field_name(TableLayout layout, FieldInfo slot)
{
    // A name field without its NUL runs on into the slot, but never past it.
    const auto whole = slot.first(std::min(slot.size(), slot_size(layout)));
    const auto end = std::find(whole.begin(), whole.end(), std::uint8_t{0});
    return {reinterpret_cast<const char*>(whole.data()),
            static_cast<std::size_t>(end - whole.begin())};
}

char field_type(FieldInfo slot)
{
    return static_cast<char>(slot[TYPE_BYTE]);
}

std::uint8_t field_length(TableLayout layout, FieldInfo slot)
{
    return slot[layout == TableLayout::II ? II_LENGTH_BYTE : III_IV_LENGTH_BYTE];
}

std::uint8_t field_decimals(TableLayout layout, FieldInfo slot)
{
    return slot[layout == TableLayout::II ? II_DECIMALS_BYTE : III_IV_DECIMALS_BYTE];
}

std::uint32_t read_record_count(TableLayout layout, const HeaderPrefix& prefix)
{
    const CountField field = record_count_field(layout);
    std::uint32_t count = 0;
    // Runs from the high byte down; the decrement inside the test lets the unsigned index reach 0
    // without wrapping. II bytes 0x2C, 0x01 give 1 * 256 + 44 = 300.
    for (std::size_t i = field.width; i-- > 0;) {
        count = count * 256U + prefix[field.offset + i];
    }
    return count;
}

void store_record_count(TableLayout layout, std::int32_t count, HeaderRecord header)
{
    const CountField field = record_count_field(layout);
    auto bytes = header.subspan(field.offset, field.width);
    // Only 16 bits are kept: 70,000 is stored as 112 and 17, which reads back as 4,464.
    if (layout == TableLayout::II) {
        bytes[0] = low_byte(count % 256);
        bytes[1] = low_byte(count / 256);
        return;
    }
    // Remainders keep the sign of the count, so low_byte does the final masking. 70,000 gives the
    // bytes 112, 17, 1, 0, while -1 gives 255, 0, 0, 0.
    const std::int32_t below_24 = count % (1 << 24);
    const std::int32_t below_16 = below_24 % (1 << 16);
    bytes[0] = low_byte(below_16 % (1 << 8));
    bytes[1] = low_byte(below_16 / (1 << 8));
    bytes[2] = low_byte(below_24 / (1 << 16));
    bytes[3] = low_byte(count / (1 << 24));
}

IntroFields read_intro(const HeaderPrefix& prefix)
{
    return read_intro_as(layout_from_version(prefix[VERSION_BYTE]), prefix);
}

IntroFields read_intro_as(TableLayout layout, const HeaderPrefix& prefix)
{
    IntroFields intro{};
    // The raw byte is kept even where it disagrees with `layout`.
    intro.version = prefix[VERSION_BYTE];
    intro.layout = layout;
    if (intro.layout == TableLayout::II) {
        intro.date = TableDate{prefix[II_YEAR_BYTE], prefix[II_MONTH_BYTE], prefix[II_DAY_BYTE]};
    } else {
        intro.date = TableDate{prefix[III_IV_YEAR_BYTE], prefix[III_IV_MONTH_BYTE], prefix[III_IV_DAY_BYTE]};
    }
    intro.record_count = read_record_count(intro.layout, prefix);
    intro.header_size = intro_header_size(intro.layout, prefix);
    intro.record_size = intro_record_size(intro.layout, prefix);
    return intro;
}

void build_intro(TableLayout layout, TableDate date, std::uint16_t header_size,
                 std::uint16_t record_size, HeaderIntro& intro)
{
    // Clearing first is what makes the record count 0 and leaves no old bytes in the reserved
    // part.
    std::fill(intro.begin(), intro.end(), std::uint8_t{0});
    // Writes 2 or 3 and nothing else, so a memo version such as 0x83 has to be set after this
    // call.
    intro[VERSION_BYTE] = version_for_layout(layout);
    if (layout == TableLayout::II) {
        intro[II_MONTH_BYTE] = date.month;
        intro[II_DAY_BYTE] = date.day;
        intro[II_YEAR_BYTE] = date.year;
        write_le16(record_size, std::span(intro).subspan<II_RECORD_SIZE_BYTE, 2>());
        return;
    }
    intro[III_IV_YEAR_BYTE] = date.year;
    intro[III_IV_MONTH_BYTE] = date.month;
    intro[III_IV_DAY_BYTE] = date.day;
    write_le16(header_size, std::span(intro).subspan<III_IV_HEADER_SIZE_BYTE, 2>());
    write_le16(record_size, std::span(intro).subspan<III_IV_RECORD_SIZE_BYTE, 2>());
}

}  // namespace tabkit
