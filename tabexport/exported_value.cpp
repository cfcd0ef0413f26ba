/*
 * Turns the raw bytes of a table's field into an ExportValue. read_value_into sends the types N,
 * F, D, L and C to routines that write into the caller's string, and the rest to other_value,
 * which builds a new value to assign. For numbers, dates and logicals the string is first made as
 * long as the field plus VALUE_ROOM, then number_text, date_text or logical_text writes through a
 * pointer it moves on, and the string is cut to what was written. Their shape decides the outcome:
 * good is a value, blank a plain null, bad a null with a problem. Nothing is kept between calls
 * but the room in the caller's string.
 */
#include "exported_value.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "value_check.h"

namespace tabkit {

namespace {

bool is_filler(std::uint8_t c)
{
    return c == ' ' || c == 0x00;
}

// A view of the same memory, not a copy, so it lasts only as long as the field's bytes.
std::string_view as_text(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The value's text between the blanks and NULs around it.
std::string_view trimmed_text(std::span<const std::uint8_t> bytes)
{
    return as_text(trimmed(bytes));
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Built from the last byte to the first, so the result does not depend on the machine's byte
// order: 2C 01 00 00 gives 1 * 256 + 44 = 300. More than 8 bytes would push the highest ones out
// of the result.
std::uint64_t little_endian(std::span<const std::uint8_t> bytes)
{
    std::uint64_t value = 0;
    for (std::size_t k = bytes.size(); k > 0; --k) {
        value = value * 256 + bytes[k - 1];
    }
    return value;
}

// Every member is set, as the value may still hold what the last record left in it.
void set_null(ExportValue& value, bool problem)
{
    value.kind = ExportKind::null;
    value.text.clear();
    value.problem = problem;
    value.integer = false;
}

ExportValue null_value(bool problem)
{
    ExportValue value;
    value.problem = problem;
    return value;
}

ExportValue of_kind(ExportKind kind, std::string text)
{
    ExportValue value;
    value.kind = kind;
    value.text = std::move(text);
    return value;
}

// Cuts the text to the length written and sets kind and problem. On a good shape `integer` is left
// alone, so the callers set it themselves afterwards.
void written_into(ValueShape shape, ExportKind kind, std::size_t length, ExportValue& value)
{
    if (shape != ValueShape::good) {
        return set_null(value, shape == ValueShape::bad);
    }
    value.text.resize(length);
    value.kind = kind;
    value.problem = false;
}

void number_into(std::span<const std::uint8_t> bytes, ExportValue& value)
{
    // A number grows by one byte at most, when ".5" becomes "0.5".
    value.text.resize(bytes.size() + VALUE_ROOM);
    char* out = value.text.data();
    bool integer = false;
    const ValueShape shape = number_text(bytes, out, integer);
    // The length is how far number_text moved `out`; it is taken before written_into resizes the
    // text that `out` points into.
    written_into(shape, ExportKind::number, static_cast<std::size_t>(out - value.text.data()), value);
    value.integer = shape == ValueShape::good && integer;
}

bool leap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool civil_date(int year, int month, int day)
{
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before DAYS is read, so the index stays within 0 to 11. 29 February 2024
    // passes as 28 + 1, while 29 February 1900 fails, 1900 being no leap year.
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DAYS[month - 1] + (month == 2 && leap(year) ? 1 : 0);
}

void date_into(std::span<const std::uint8_t> bytes, ExportValue& value)
{
    value.text.resize(bytes.size() + VALUE_ROOM);
    char* out = value.text.data();
    const ValueShape shape = date_text(bytes, out);
    written_into(shape, ExportKind::date, static_cast<std::size_t>(out - value.text.data()), value);
    value.integer = false;
}

void logical_into(std::span<const std::uint8_t> bytes, ExportValue& value)
{
    // The tightest case for VALUE_ROOM: a one-byte "F" becomes "false", exactly 1 + 4 bytes.
    value.text.resize(bytes.size() + VALUE_ROOM);
    char* out = value.text.data();
    const ValueShape shape = logical_text(bytes, out);
    written_into(shape, ExportKind::logical, static_cast<std::size_t>(out - value.text.data()), value);
    value.integer = false;
}

// A Julian day number as a civil date.
std::string julian_date(std::int64_t day)
{
    // Counts years from 1 March, so that a leap day falls at a year's end: b is centuries, d years
    // within the century, e days within the year, m months after March. For 2451545, a = 2483589,
    // b = 67, c = 36465, d = 99, e = 306 and m = 10.
    const std::int64_t a = day + 32044;
    const std::int64_t b = (4 * a + 3) / 146097;
    const std::int64_t c = a - 146097 * b / 4;
    const std::int64_t d = (4 * c + 3) / 1461;
    const std::int64_t e = c - 1461 * d / 4;
    const std::int64_t m = (5 * e + 2) / 153;
    char text[40];
    // m / 10 is 1 for January and February only, which moves them into the next civil year. With
    // the numbers above: 6700 + 99 - 4800 + 1 = 2000, month 10 + 3 - 12 = 1, day 306 - 306 + 1 =
    // 1, so 2000-01-01.
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(100 * b + d - 4800 + m / 10),
                  static_cast<long long>(m + 3 - 12 * (m / 10)), static_cast<long long>(e - (153 * m + 2) / 5 + 1));
    return text;
}

// Visual FoxPro's date and time: a Julian day, then milliseconds since midnight.
ExportValue datetime_value(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != 8) {
        return null_value(true);
    }
    // Must come before the range test: eight NULs are an unset field, but read as numbers they
    // would be day 0 and be noted as a problem.
    if (trimmed(bytes).empty()) {
        return null_value(false);
    }
    const auto day = static_cast<std::int64_t>(little_endian(bytes.first(4)));
    const auto ms = static_cast<std::int64_t>(little_endian(bytes.subspan(4)));
    // From 1 January 1 to 31 December 9999, times within the day.
    if (day < 1721426 || day > 5373484 || ms >= 86400000) {
        return null_value(true);
    }
    char text[40];
    // Integer division drops what is smaller than each unit: 45296789 ms gives 12 hours, 754 % 60
    // = 34 minutes and 45296 % 60 = 56 seconds, with 789 ms left for the fraction below.
    std::snprintf(text, sizeof text, "T%02lld:%02lld:%02lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60));
    std::string shown = julian_date(day) + text;
    if (ms % 1000 != 0) {
        std::snprintf(text, sizeof text, ".%03lld", static_cast<long long>(ms % 1000));
        shown += text;
    }
    return of_kind(ExportKind::datetime, shown);
}

ExportValue integer_value(std::int64_t number)
{
    ExportValue value = of_kind(ExportKind::number, std::to_string(number));
    value.integer = true;
    return value;
}

ExportValue binary_number(char type, std::span<const std::uint8_t> bytes)
{
    if (type == 'I' || type == '+') {
        if (bytes.size() != 4) {
            return null_value(true);
        }
        // Narrowed to 32 bits first and then read as signed, so FF FF FF FF is -1 and not
        // 4294967295.
        return integer_value(static_cast<std::int32_t>(static_cast<std::uint32_t>(little_endian(bytes))));
    }
    if (type == 'Y') {
        if (bytes.size() != 8) {
            return null_value(true);
        }
        // Currency: a count of ten-thousandths.
        const auto raw = static_cast<std::int64_t>(little_endian(bytes));
        // Negated as unsigned, since the lowest 64-bit value has no positive counterpart in the
        // signed type. The sign is written apart from the digits, so a raw -5 still shows it:
        // "-0.0005".
        const std::uint64_t units = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
        char text[40];
        std::snprintf(text, sizeof text, "%s%llu.%04llu", raw < 0 ? "-" : "",
                      static_cast<unsigned long long>(units / 10000), static_cast<unsigned long long>(units % 10000));
        return of_kind(ExportKind::number, text);
    }
    // A double: its shortest decimal that reads back as the same double.
    const std::uint64_t raw = little_endian(bytes);
    double number = 0;
    // Copies the bit pattern rather than converting the number. other_value passes type B here
    // only when the field has 8 bytes.
    std::memcpy(&number, &raw, sizeof number);
    char text[40];
    const auto written = std::to_chars(std::begin(text), std::end(text), number);
    const std::string shown(text, written.ptr);
    // "inf" and "nan" both hold an n, and a finite number is written with digits, signs, a point
    // and an e only.
    if (shown.find_first_of("ni") != std::string::npos) {
        return null_value(true);  // no number: infinity or NaN
    }
    ExportValue value = of_kind(ExportKind::number, shown);
    // Goes by how the number is written, not by its value: 100000 comes out shortest as "1e+05"
    // and so is not marked as an integer.
    value.integer = shown.find_first_of(".e") == std::string::npos;
    return value;
}

// A memo field's block number: 10 digits with blanks before them, or 4
// bytes of Visual FoxPro's; 0 and blanks are no memo.
ExportValue memo_pointer(std::span<const std::uint8_t> bytes)
{
    // The length alone tells the two forms apart, so a 4-byte field is taken as binary even if its
    // bytes are digits.
    if (bytes.size() == 4) {
        const std::uint64_t block = little_endian(bytes);
        return block == 0 ? null_value(false) : of_kind(ExportKind::memo, std::to_string(block));
    }
    const std::string_view s = trimmed_text(bytes);
    if (s.empty()) {
        return null_value(false);
    }
    // Ten digits at most also keep strtoull below from overflowing; they can still pass 32 bits,
    // as 9999999999 does, hence the second test.
    if (s.size() > 10 || s.find_first_not_of("0123456789") != std::string_view::npos) {
        return null_value(true);
    }
    // Copied into a string because strtoull needs an ending NUL, which a view into the record does
    // not have.
    const unsigned long long block = std::strtoull(std::string(s).c_str(), nullptr, 10);
    if (block > 0xFFFFFFFFULL) {
        return null_value(true);
    }
    return block == 0 ? null_value(false) : of_kind(ExportKind::memo, std::to_string(block));
}

void text_into(std::span<const std::uint8_t> bytes, const TextForm& form, ExportValue& value)
{
    // With keep_blanks a field of blanks stays text; without it nothing is left and the value is
    // null.
    const std::span<const std::uint8_t> text = text_bytes(bytes, form.keep_blanks);
    if (text.empty()) {
        return set_null(value, false);
    }
    value.kind = ExportKind::text;
    value.problem = false;
    value.integer = false;
    // append_as_utf8 adds to what is there, so the last record's text has to go first.
    value.text.clear();
    append_as_utf8(as_text(text), form.encoding, value.text);
}

bool valid_utf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        // The first byte tells the length. 0 marks a byte that cannot begin a character: 80 to BF
        // only continue one, C0 and C1 would be overlong, F5 and up lie past the last code.
        const std::size_t length = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
                                                 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (length == 0 || i + length > bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<std::uint8_t>(bytes[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        // A one-byte character gets a stand-by value, so that nothing past the end of the bytes is
        // read; the tests below concern longer characters only.
        const auto second = length > 1 ? static_cast<std::uint8_t>(bytes[i + 1]) : 0x80;
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F) || (b == 0xF0 && second < 0x90) ||
            (b == 0xF4 && second > 0x8F)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Writes three bytes at most, so the code must be below 0x10000. 0xE9 becomes C3 A9: 0xC0 | 3,
// then 0x80 | 0x29.
void append_utf8(std::uint32_t code, std::string& text)
{
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (code >> 6)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xE0 | (code >> 12)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Where a number's sign, whole digits, fraction and exponent lie.
struct NumberParts {
    bool minus = false;
    // Also true for "5.", which has a point but no fraction.
    bool point = false;
    // The pointers lie in the field's own bytes, each end one past the last digit; equal pointers
    // mean that the part has no digits.
    const std::uint8_t* whole_from = nullptr;
    const std::uint8_t* whole_to = nullptr;
    const std::uint8_t* fraction_from = nullptr;
    const std::uint8_t* fraction_to = nullptr;
    const std::uint8_t* exponent_from = nullptr;  // its 'e', or `to` where it has none
    const std::uint8_t* to = nullptr;
};

const std::uint8_t* past_digits(const std::uint8_t* at, const std::uint8_t* to)
{
    while (at < to && *at >= '0' && *at <= '9') {
        ++at;
    }
    return at;
}

// A sign, digits with a point among or behind them, an exponent, between
// `from` and `to` (no blanks around them).
ValueShape number_parts(const std::uint8_t* from, const std::uint8_t* to, NumberParts& parts)
{
    // The first byte is read without a test, so the range must not be empty; number_text sends
    // blank fields back before it calls this.
    const std::uint8_t* at = from;
    parts.minus = *at == '-';
    if (*at == '+' || *at == '-') {
        ++at;
    }
    parts.whole_from = at;
    at = past_digits(at, to);
    parts.whole_to = at;
    parts.fraction_from = at;
    parts.fraction_to = at;
    parts.point = at < to && *at == '.';
    if (parts.point) {
        parts.fraction_from = ++at;
        at = past_digits(at, to);
        parts.fraction_to = at;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    const bool digits = parts.whole_to > parts.whole_from || parts.fraction_to > parts.fraction_from;
    parts.exponent_from = at;
    parts.to = to;
    if (at < to && (*at == 'e' || *at == 'E') && digits) {
        ++at;
        if (at < to && (*at == '+' || *at == '-')) {
            ++at;
        }
        const std::uint8_t* exponent_digits = at;
        at = past_digits(at, to);
        // An exponent without digits, as in "1E" or "1E+", is no number.
        if (at == exponent_digits) {
            return ValueShape::bad;
        }
    }
    // Anything left over makes it bad, such as the second point of "1.2.3" or the blank inside "12
    // 3".
    return at != to || !digits ? ValueShape::bad : ValueShape::good;
}

// The number in the form JSON writes, leading zeros and a "+" gone.
void write_number(const NumberParts& parts, char*& out)
{
    if (parts.minus) {
        *out++ = '-';
    }
    const std::uint8_t* whole_from = parts.whole_from;
    // Stops at the last digit even if it is a zero: "007" becomes "7" and "000" becomes "0".
    while (whole_from + 1 < parts.whole_to && *whole_from == '0') {
        ++whole_from;  // leading zeros gone, one kept before the point
    }
    if (whole_from == parts.whole_to) {
        *out++ = '0';
    }
    out = std::copy(whole_from, parts.whole_to, out);
    // Decided by the digits and not by the point, so "5." is written as "5".
    if (parts.fraction_to > parts.fraction_from) {
        *out++ = '.';
        out = std::copy(parts.fraction_from, parts.fraction_to, out);
    }
    if (parts.exponent_from < parts.to) {
        *out++ = 'E';
        // Copied from behind the letter, so a small e is written as E; the exponent's sign and
        // zeros stay, "1e+03" giving "1E+03".
        out = std::copy(parts.exponent_from + 1, parts.to, out);
    }
}

}  // namespace

ValueShape number_text(std::span<const std::uint8_t> bytes, char*& out, bool& integer)
{
    // Blanks around it, not NULs: NULs in a number are damage, or a writer's
    // that readers refuse all the same, and no shape of a number takes one.
    const std::uint8_t* from = bytes.data();
    const std::uint8_t* to = from + bytes.size();
    while (from < to && *from == ' ') {
        ++from;
    }
    if (from == to) {
        return ValueShape::blank;
    }
    // Needs no test against `from`: the range is not empty and its first byte is no blank, so the
    // loop stops there at the latest.
    while (to[-1] == ' ') {
        --to;
    }
    NumberParts parts;
    if (number_parts(from, to, parts) == ValueShape::bad) {
        return ValueShape::bad;
    }
    write_number(parts, out);
    // `to` is the end without trailing blanks, the same end number_parts was given, so equality
    // means there is no exponent.
    integer = !parts.point && parts.exponent_from == to;
    return ValueShape::good;
}

ValueShape date_text(std::span<const std::uint8_t> bytes, char*& out)
{
    // YYYYMMDD; blanks, NULs or zeros are no date set.
    bool digits = bytes.size() == 8;
    bool set = false;
    // Both answers come from one pass. `set` is asked first, so "00000000" is blank while "2024
    // 101" is bad.
    for (const std::uint8_t b : bytes) {
        digits = digits && b >= '0' && b <= '9';
        set = set || (b != ' ' && b != '0' && b != 0);
    }
    if (!set) {
        return ValueShape::blank;
    }
    if (!digits) {
        return ValueShape::bad;
    }
    // Sound only after the digits test above, which also makes sure there are eight bytes.
    const auto digit = [&](std::size_t k) { return bytes[k] - '0'; };
    const int year = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
    const int month = digit(4) * 10 + digit(5);
    const int day = digit(6) * 10 + digit(7);
    if (!civil_date(year, month, day)) {
        return ValueShape::bad;
    }
    const char* d = reinterpret_cast<const char*>(bytes.data());
    // Ten bytes from eight, within VALUE_ROOM. Nothing is written before the date has passed its
    // check, so `out` stays put for a blank or bad one.
    out = std::copy(d, d + 4, out);
    *out++ = '-';
    out = std::copy(d + 4, d + 6, out);
    *out++ = '-';
    out = std::copy(d + 6, d + 8, out);
    return ValueShape::good;
}

ValueShape logical_text(std::span<const std::uint8_t> bytes, char*& out)
{
    const std::string_view s = trimmed_text(bytes);
    if (s.empty() || s == "?") {
        return ValueShape::blank;
    }
    // Longer text gets a NUL, which matches no letter, so "TRUE" is bad and not read as its first
    // letter.
    const char c = s.size() == 1 ? s[0] : '\0';
    const bool yes = c == 'T' || c == 't' || c == 'Y' || c == 'y';
    if (!yes && c != 'F' && c != 'f' && c != 'N' && c != 'n') {
        return ValueShape::bad;
    }
    const std::string_view word = yes ? "true" : "false";
    out = std::copy(word.begin(), word.end(), out);
    return ValueShape::good;
}

std::span<const std::uint8_t> text_bytes(std::span<const std::uint8_t> bytes, bool keep_blanks)
{
    std::size_t end = bytes.size();
    if (!keep_blanks) {
        // Eight blanks at a time, then blanks and NULs one by one.
        constexpr std::uint64_t BLANKS = 0x2020202020202020;
        // `word` starts as blanks so that the first round runs. For "Smith" and 15 blanks, `end`
        // goes from 20 to 12, the next eight bytes hold the h, and the loop below goes on to 5.
        for (std::uint64_t word = BLANKS; end >= 8 && word == BLANKS;) {
            std::memcpy(&word, bytes.data() + end - 8, 8);
            end -= word == BLANKS ? 8 : 0;
        }
        while (end > 0 && is_filler(bytes[end - 1])) {
            --end;
        }
    }
    // Cut at the end only; leading blanks belong to the text.
    return bytes.first(end);
}

void append_as_utf8(std::string_view bytes, const TextEncoding& encoding, std::string& text)
{
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
    // Bytes below 0x80 are taken as they are whatever the encoding. The UTF-8 test counts only
    // where no code page is told, as text in a code page can look like UTF-8 by chance.
    if (ascii || (encoding.page == nullptr && encoding.double_byte == 0 && valid_utf8(bytes))) {
        text.append(bytes);
        return;
    }
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint32_t code = 0;
        const std::size_t length = character_at(bytes, at, encoding, code);
        // Where character_at gives code 0, the byte's own value serves as the character's code, so
        // something is written for it.
        append_utf8(code != 0 ? code : static_cast<std::uint8_t>(bytes[at]), text);
        at += length;
    }
}

std::string text_as_utf8(std::string_view bytes, const TextEncoding& encoding)
{
    std::string text;
    append_as_utf8(bytes, encoding, text);
    return text;
}

// For "-0.10" the first loop skips the sign and the leading zero and counts 1 and 0; the second
// takes the last zero off again, leaving 1. "1200" has no point and keeps all 4.
int significant_digits(std::string_view number)
{
    int digits = 0;
    bool leading = true;
    for (const char c : number) {
        if (c == 'E') {
            break;
        }
        if (!is_digit(c) || (leading && c == '0')) {
            continue;
        }
        leading = false;
        ++digits;
    }
    // Trailing zeros of the fraction are digits as written, yet cost a double nothing.
    const std::size_t end = std::min(number.find('E'), number.size());
    const std::size_t point = number.find('.');
    if (point != std::string_view::npos && point < end) {
        for (std::size_t k = end; k > point + 1 && number[k - 1] == '0' && digits > 0; --k) {
            --digits;
        }
    }
    return digits;
}

bool is_null_flags(const RecordField& field)
{
    // The character '0', not a type byte of zero.
    return field.type == '0';
}

namespace {

ExportValue other_value(const RecordField& field, std::span<const std::uint8_t> bytes, const TextForm& form,
                        bool varying_length)
{
    switch (field.type) {
    case 'I':
    case '+':
    case 'Y': return binary_number(field.type, bytes);
    case 'B':
        // Type B has two meanings, told apart by length: 8 bytes are a double, any other length is
        // a memo's block number.
        if (bytes.size() == 8) {
            return binary_number('B', bytes);
        }
        return memo_pointer(bytes);
    case 'T': return datetime_value(bytes);
    case 'M':
    case 'G':
    case 'P':
    case 'W': return memo_pointer(bytes);
    case 'V':
    case 'Q': {
        std::span<const std::uint8_t> held = bytes;
        if (varying_length && !bytes.empty()) {
            // The count must leave out the last byte, which holds it: in a field of 10 bytes a 4
            // there means the first four, while 10 or more is bad.
            if (bytes.back() >= bytes.size()) {
                return null_value(true);
            }
            held = bytes.first(bytes.back());
        }
        if (field.type == 'Q') {
            return of_kind(ExportKind::bytes, std::string(as_text(held)));
        }
        TextForm exact = form;
        // Where the length is told, blanks within it are data, so they stay whatever the settings
        // say.
        exact.keep_blanks = exact.keep_blanks || varying_length;
        ExportValue value;
        text_into(held, exact, value);
        return value;
    }
    // A type not known here is passed on as raw bytes, with no problem noted.
    default: return of_kind(ExportKind::bytes, std::string(as_text(bytes)));
    }
}

}  // namespace

void read_value_into(const RecordField& field, std::span<const std::uint8_t> bytes, const TextForm& form,
                     bool varying_length, ExportValue& value)
{
    // The common types written into the value in place, its text's room kept from record to record.
    switch (field.type) {
    case 'N':
    case 'F': return number_into(bytes, value);
    case 'D': return date_into(bytes, value);
    case 'L': return logical_into(bytes, value);
    case 'C': return text_into(bytes, form, value);
    // Assigning a whole new value also clears the flags that the last record may have left.
    default: value = other_value(field, bytes, form, varying_length); return;
    }
}

ExportValue exported_value(const RecordField& field, std::span<const std::uint8_t> bytes, const TextForm& form,
                           bool varying_length)
{
    ExportValue value;
    read_value_into(field, bytes, form, varying_length, value);
    return value;
}

}  // namespace tabkit
