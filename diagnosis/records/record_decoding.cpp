/*
 * Turns the raw bytes of a record into text by field type. decode_record cuts the record into
 * fields and hands each to decode_value, which trims or reformats character data itself and passes
 * the binary types to binary_value. The helpers keep no state, so values can be decoded in any
 * order. value_or_bytes then goes back to the record for a value marked as not parsing, and so
 * needs the same field and record the value came from.
 */
#include "record_decoding.h"

#include <cstdio>
#include <cstring>

#include "flag_scan.h"
#include "value_check.h"

namespace tabkit {

namespace {

// Zero bytes pad values just as blanks do, so both are cut and both count as blank.
bool is_filler(std::uint8_t c)
{
    return c == ' ' || c == 0x00;
}

// Bytes that are all filler give an empty string. With left_too false, leading blanks stay: "  AB
// " becomes "  AB".
std::string trimmed_text(std::span<const std::uint8_t> bytes, bool left_too)
{
    std::size_t first = 0;
    std::size_t last = bytes.size();
    while (left_too && first < last && is_filler(bytes[first])) {
        ++first;
    }
    while (last > first && is_filler(bytes[last - 1])) {
        --last;
    }
    return std::string(bytes.begin() + static_cast<long>(first), bytes.begin() + static_cast<long>(last));
}

std::string hex_text(std::span<const std::uint8_t> bytes)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += HEX[b / 16];
        text += HEX[b % 16];
    }
    return text;
}

// Starts at the last byte, the highest: 01 02 gives 2 * 256 + 1 = 513. The result holds at most
// eight bytes; callers pass four or eight.
std::uint64_t little_endian(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    for (std::size_t k = bytes.size(); k > 0; --k) {
        value = value * 256 + bytes[k - 1];
    }
    return value;
}

// A Julian day number as a civil date.
std::string julian_date(std::int64_t day)
{
    // Integer arithmetic on years that begin in March, so a leap day falls at a year's end. Day
    // 2451545 gives b = 67, c = 36465, d = 99, e = 306 and m = 10, which is 2000-01-01.
    std::int64_t a = day + 32044;
    const std::int64_t b = (4 * a + 3) / 146097;
    const std::int64_t c = a - 146097 * b / 4;
    const std::int64_t d = (4 * c + 3) / 1461;
    const std::int64_t e = c - 1461 * d / 4;
    const std::int64_t m = (5 * e + 2) / 153;
    const std::int64_t dd = e - (153 * m + 2) / 5 + 1;
    // m counts from March as 0, so 10 and 11 are January and February; m / 10 is 1 for these two
    // and moves them into the next civil year.
    const std::int64_t mm = m + 3 - 12 * (m / 10);
    const std::int64_t yy = 100 * b + d - 4800 + m / 10;
    char text[80];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(yy), static_cast<long long>(mm),
                  static_cast<long long>(dd));
    return text;
}

FieldValue binary_value(const RecordField& field, std::span<const std::uint8_t> bytes)
{
    FieldValue value;
    value.kind = ValueKind::number;
    char text[80];
    if (field.type == 'I' && bytes.size() == 4) {
        // Narrowed to 32 bits and then read as signed, so FF FF FF FF shows as -1.
        const auto raw = static_cast<std::uint32_t>(little_endian(bytes));
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(static_cast<std::int32_t>(raw)));
    } else if (field.type == 'B' && bytes.size() == 8) {
        const std::uint64_t raw = little_endian(bytes);
        double number = 0;
        // The bits are copied, not converted: the eight bytes already are a double.
        std::memcpy(&number, &raw, sizeof number);
        std::snprintf(text, sizeof text, "%.15g", number);
    } else if (field.type == 'Y' && bytes.size() == 8) {
        // The magnitude unsigned: -2^63 has none in 64 signed bits.
        const std::uint64_t raw = little_endian(bytes);
        const bool negative = (raw >> 63) != 0;
        const std::uint64_t units = negative ? 0 - raw : raw;
        // The value is in ten-thousandths: 12345 shows as 1.2345. The sign is printed apart
        // because the whole part may be 0, as in -0.0005.
        std::snprintf(text, sizeof text, "%s%llu.%04llu", negative ? "-" : "",
                      static_cast<unsigned long long>(units / 10000), static_cast<unsigned long long>(units % 10000));
    } else if (field.type == 'T' && bytes.size() == 8) {
        value.kind = ValueKind::date;
        // The first four bytes are the day number, the last four the milliseconds since midnight.
        const auto day = static_cast<std::int64_t>(little_endian(bytes.first(4)));
        const auto ms = static_cast<std::int64_t>(little_endian(bytes.subspan(4)));
        // Both zero means no date is set; without this exit julian_date would make a date of day
        // 0.
        if (day == 0 && ms == 0) {
            value.blank = true;
            return value;
        }
        // The fraction of a second is dropped: 45296789 ms shows as 12:34:56.
        const std::int64_t seconds = ms / 1000;
        std::snprintf(text, sizeof text, " %02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
        value.text = julian_date(day) + text;
        return value;
    } else {
        // Also takes I, B, Y and T fields of an unexpected length, so no number is read from too
        // few bytes.
        value.kind = ValueKind::bytes;
        value.text = hex_text(bytes);
        return value;
    }
    value.text = text;
    return value;
}

}  // namespace

FieldValue decode_value(const RecordField& field, std::span<const std::uint8_t> bytes)
{
    FieldValue value;
    value.parses = check_value(field, bytes) != ValueVerdict::fails;
    value.blank = trimmed_text(bytes, true).empty();
    switch (field.type) {
    case 'N':
    case 'F':
        value.kind = ValueKind::number;
        value.text = trimmed_text(bytes, true);
        return value;
    case 'D':
        value.kind = ValueKind::date;
        value.text = trimmed_text(bytes, true);
        // Only eight bytes that parse are split, 20240131 into 2024-01-31; anything else is shown
        // trimmed but unchanged.
        if (value.parses && !value.blank && bytes.size() == 8) {
            const std::string digits(bytes.begin(), bytes.end());
            value.text = digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
        }
        return value;
    case 'L':
        value.kind = ValueKind::logical;
        value.text = trimmed_text(bytes, true);
        if (value.parses && value.text.size() == 1) {
            const char c = value.text[0];
            // A parsing character that is neither a yes letter nor "?" counts as false; a blank
            // never gets here, as its text is empty.
            value.text = c == 'T' || c == 't' || c == 'Y' || c == 'y' ? "T" : c == '?' ? "?" : "F";
        }
        return value;
    case 'M':
    case 'G':
    case 'P':
        if (bytes.size() == 4) {
            value.kind = ValueKind::memo;
            const std::uint64_t block = little_endian(bytes);
            // Replaces the filler test from above: four 0x20 bytes look blank but are block number
            // 538976288, and only block 0 means no memo.
            value.blank = block == 0;
            value.text = block == 0 ? "" : std::to_string(block);
            return value;
        }
        value.kind = ValueKind::memo;
        value.text = trimmed_text(bytes, true);
        return value;
    case 'I':
    case 'B':
    case 'Y':
    case 'T':
    case '0':
    case 'W':
    case 'Q': value = binary_value(field, bytes); return value;
    default:
        value.kind = ValueKind::text;
        // Leading blanks belong to the text and are kept.
        value.text = trimmed_text(bytes, false);
        return value;
    }
}

std::vector<FieldValue> decode_record(const std::vector<RecordField>& fields, std::span<const std::uint8_t> record)
{
    std::vector<FieldValue> values;
    for (const RecordField& field : fields) {
        if (field.offset + field.length > record.size()) {
            // Stops instead of skipping, so the value at index k always belongs to the field at
            // index k, though there may be fewer values than fields.
            break;
        }
        values.push_back(decode_value(field, record.subspan(field.offset, field.length)));
    }
    return values;
}

bool record_deleted(std::span<const std::uint8_t> record)
{
    return !record.empty() && record[0] == DELETED_FLAG;
}

std::string value_or_bytes(const RecordField& field, const FieldValue& value, std::span<const std::uint8_t> record)
{
    if (value.parses) {
        return value.text;
    }
    // No bounds check here: the field must lie inside the record, as it does for the values
    // decode_record returns.
    return std::string(record.begin() + static_cast<long>(field.offset),
                       record.begin() + static_cast<long>(field.offset + field.length));
}

}  // namespace tabkit
