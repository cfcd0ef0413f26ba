// The two header layouts of a table file and the operations that take them
// apart and build them. Nothing here touches a file or fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tabkit {

enum class TableLayout { II, III_IV };

inline constexpr std::uint16_t II_SLOT_COUNT = 32;
inline constexpr std::uint16_t II_HEADER_SIZE = 521;  // 8 + 32 * 16 + 1
inline constexpr std::uint8_t HEADER_TERMINATOR = 0x0D;
inline constexpr std::uint8_t EOF_MARKER = 0x1A;

// The most slots a III/IV header size of 16 bits can describe: 32 * 2046 + 33.
inline constexpr std::uint16_t III_IV_MAX_SLOTS = 2046;

// The largest record size the 16-bit field states.
inline constexpr std::uint32_t MAX_RECORD_SIZE = 65535;

// Byte positions of the intro fields, per layout.
inline constexpr std::size_t VERSION_BYTE = 0;
inline constexpr std::size_t II_COUNT_BYTE = 1;
inline constexpr std::size_t II_COUNT_WIDTH = 2;
inline constexpr std::size_t II_RECORD_SIZE_BYTE = 6;
inline constexpr std::size_t III_IV_COUNT_BYTE = 4;
inline constexpr std::size_t III_IV_COUNT_WIDTH = 4;
inline constexpr std::size_t III_IV_HEADER_SIZE_BYTE = 8;
inline constexpr std::size_t III_IV_RECORD_SIZE_BYTE = 10;
inline constexpr std::size_t II_MONTH_BYTE = 3;  // II dates run month, day, year
inline constexpr std::size_t II_DAY_BYTE = 4;
inline constexpr std::size_t II_YEAR_BYTE = 5;
inline constexpr std::size_t III_IV_YEAR_BYTE = 1;  // III/IV dates run year, month, day
inline constexpr std::size_t III_IV_MONTH_BYTE = 2;
inline constexpr std::size_t III_IV_DAY_BYTE = 3;

// III/IV intro bytes that no field above names: 12 to 28 reserved and table
// flags, 29 the language driver (the code page readers decode text by).
inline constexpr std::size_t III_IV_RESERVED_BYTE = 12;
inline constexpr std::size_t III_IV_LANGUAGE_DRIVER_BYTE = 29;

// The first bytes of a table: enough to learn layout, header size and record size.
inline constexpr std::size_t HEADER_PREFIX_SIZE = 16;
using HeaderPrefix = std::array<std::uint8_t, HEADER_PREFIX_SIZE>;

// Large enough for the intro and the slot of either layout.
inline constexpr std::size_t MAX_INTRO_SIZE = 32;
inline constexpr std::size_t MAX_SLOT_SIZE = 32;

// One field-descriptor slot, as its plain bytes (16 or 32 of them).
using FieldInfo = std::span<const std::uint8_t>;

// The leading block of a header, as its plain bytes: the first intro_size of
// them are used (8 for II, 32 for III/IV).
using HeaderIntro = std::array<std::uint8_t, MAX_INTRO_SIZE>;

// A whole header block in memory, header-size bytes: intro, slots, terminator.
using HeaderRecord = std::span<std::uint8_t>;

// Where the record count sits in the intro, low byte first.
struct CountField {
    std::size_t offset;
    std::size_t width;
};

TableLayout layout_from_version(std::uint8_t version);
std::uint8_t version_for_layout(TableLayout layout);
std::size_t intro_size(TableLayout layout);
std::size_t slot_size(TableLayout layout);
std::uint16_t header_size_for(TableLayout layout, std::uint16_t slots);
std::uint16_t intro_header_size(TableLayout layout, const HeaderPrefix& prefix);
std::uint16_t intro_record_size(TableLayout layout, const HeaderPrefix& prefix);
CountField record_count_field(TableLayout layout);

std::uint16_t read_le16(std::uint8_t low, std::uint8_t high);
void write_le16(std::uint16_t value, std::span<std::uint8_t, 2> bytes);

bool is_blank_slot(FieldInfo slot);
bool name_field_terminated(FieldInfo slot);
std::string_view field_name(TableLayout layout, FieldInfo slot);
char field_type(FieldInfo slot);
std::uint8_t field_length(TableLayout layout, FieldInfo slot);
std::uint8_t field_decimals(TableLayout layout, FieldInfo slot);

// Date of last update as the intro stores it: the year by its last two digits.
struct TableDate {
    std::uint8_t year;
    std::uint8_t month;
    std::uint8_t day;
};

// What an intro states, each field read from its place in the layout that
// the version byte gives.
struct IntroFields {
    std::uint8_t version;
    TableLayout layout;
    TableDate date;
    std::uint32_t record_count;  // 16 bits wide in II, 32 in III/IV
    std::uint16_t header_size;   // II_HEADER_SIZE for II, which stores none
    std::uint16_t record_size;
};

IntroFields read_intro(const HeaderPrefix& prefix);
// The same, with the fields read where `layout` keeps them, whatever the version byte says.
IntroFields read_intro_as(TableLayout layout, const HeaderPrefix& prefix);
std::uint32_t read_record_count(TableLayout layout, const HeaderPrefix& prefix);

// Writes the count into the count field of `header`, which must hold that field.
// Each byte is the low 8 bits of a truncating quotient or remainder chain, so a
// negative count is stored digit by digit, not in two's complement.
void store_record_count(TableLayout layout, std::int32_t count, HeaderRecord header);

// Fills the first intro_size bytes of `intro` with a new intro of record count 0;
// bytes given no value are 0, and a II intro stores no header size.
void build_intro(TableLayout layout, TableDate date, std::uint16_t header_size,
                 std::uint16_t record_size, HeaderIntro& intro);

}  // namespace tabkit
