#include "whole_record.h"

#include <cstring>

#include "flag_scan.h"

namespace tabkit {

namespace {

bool is_digit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

bool is_filler(std::uint8_t c)
{
    return c == ' ' || c == 0x00;
}

// Numbers, dates, logicals and memo pointers: a NUL in them trips readers.
bool typed_field(char type)
{
    switch (type) {
    case 'N': case 'F': case 'D': case 'L': case 'M': case 'G': case 'P': return true;
    default: return false;
    }
}

// The form check_value holds a value of the field to; fields of other types
// or widths hold anything.
ValueForm form_of(const RecordField& field)
{
    switch (field.type) {
    case 'N': case 'F': return ValueForm::number;
    case 'D': return field.length == 8 ? ValueForm::date : ValueForm::any;
    case 'L': return field.length == 1 ? ValueForm::logical : ValueForm::any;
    case 'M': case 'G': case 'P': return field.length == 10 ? ValueForm::block_number : ValueForm::any;
    default: return ValueForm::any;
    }
}

// [+-] digits [.,] digits [eE [+-] digits], with a digit somewhere before the
// exponent; or asterisks only, as a writer fills a number too wide for its field.
bool number_text(const std::uint8_t* text, std::size_t size)
{
    std::size_t at = 0;
    while (at < size && text[at] == '*') {
        ++at;
    }
    if (at == size) {
        return true;
    }
    at = 0;
    if (text[at] == '+' || text[at] == '-') {
        ++at;
    }
    bool digits = false;
    while (at < size && is_digit(text[at])) {
        ++at;
        digits = true;
    }
    if (at < size && (text[at] == '.' || text[at] == ',')) {
        ++at;
        while (at < size && is_digit(text[at])) {
            ++at;
            digits = true;
        }
    }
    if (digits && at < size && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < size && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        bool exponent = false;
        while (at < size && is_digit(text[at])) {
            ++at;
            exponent = true;
        }
        digits = exponent;
    }
    return digits && at == size;
}

// Eight digits that make a month and a day, or eight zeros; the eight bytes
// tested at once: each byte's high half 3 and its low half at most 9.
bool date_bytes(const std::uint8_t* bytes)
{
    constexpr std::uint64_t HIGH = 0xF0F0F0F0F0F0F0F0;
    constexpr std::uint64_t THREES = 0x3030303030303030;
    std::uint64_t eight = 0;
    std::memcpy(&eight, bytes, sizeof eight);
    if ((eight & HIGH) != THREES || ((eight + 0x0606060606060606) & HIGH) != THREES) {
        return false;
    }
    const int month = (bytes[4] - '0') * 10 + (bytes[5] - '0');
    const int day = (bytes[6] - '0') * 10 + (bytes[7] - '0');
    return (month >= 1 && month <= 12 && day >= 1 && day <= 31) || eight == THREES;
}

bool logical_byte(std::uint8_t c)
{
    switch (c) {
    case 'T': case 't': case 'F': case 'f': case 'Y': case 'y': case 'N': case 'n': case '?': return true;
    default: return false;
    }
}

}  // namespace

WholeRecordTest whole_record_test(const std::vector<RecordField>& fields, const FieldRules& rules,
                                  std::uint32_t record_size)
{
    WholeRecordTest test;
    test.record_size = record_size;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const RecordField& field = fields[k];
        if (field.offset + field.length > record_size) {
            break;  // the fields behind lie outside the record too
        }
        FieldTest one;
        one.offset = field.offset;
        one.length = field.length;
        one.form = form_of(field);
        one.no_nul = rules.never_nul[k] != 0 || (typed_field(field.type) && rules.nul_seen[k] == 0);
        one.not_blank = rules.filled[k] != 0;
        one.right = rules.right[k] != 0;
        one.left = rules.left[k] != 0;
        if (one.form != ValueForm::any || one.no_nul || one.not_blank || one.right || one.left) {
            test.fields.push_back(one);
        }
    }
    return test;
}

bool reads_whole(const WholeRecordTest& test, std::span<const std::uint8_t> record)
{
    const std::uint8_t* bytes = record.data();
    if (bytes[0] != IN_USE_FLAG && bytes[0] != DELETED_FLAG) {
        return false;
    }
    // A record with no NUL in it, as a writer's records mostly are, needs no
    // search of each field for one.
    const bool nul = std::memchr(bytes, 0x00, test.record_size) != nullptr;
    for (const FieldTest& field : test.fields) {
        const std::uint8_t* value = bytes + field.offset;
        const std::size_t size = field.length;
        if (size == 0) {
            if (field.not_blank) {
                return false;
            }
            continue;
        }
        if (nul && field.no_nul && std::memchr(value, 0x00, size) != nullptr) {
            return false;
        }
        // Most values settle by their end bytes: text that begins with a
        // letter, a number that ends in a digit.
        const bool blank_end = (field.right && is_filler(value[size - 1])) || (field.left && is_filler(value[0]));
        if (field.form == ValueForm::any && !field.not_blank && !blank_end) {
            continue;
        }
        std::size_t first = 0;
        while (first < size && is_filler(value[first])) {
            ++first;
        }
        if (first == size) {
            // A blank value: every form allows it, unless the field is never blank.
            if (field.not_blank) {
                return false;
            }
            continue;
        }
        if (blank_end) {
            return false;
        }
        switch (field.form) {
        case ValueForm::any: break;
        case ValueForm::number: {
            std::size_t last = size;
            while (is_filler(value[last - 1])) {
                --last;
            }
            if (!number_text(value + first, last - first)) {
                return false;
            }
            break;
        }
        case ValueForm::date:
            if (!date_bytes(value)) {
                return false;
            }
            break;
        case ValueForm::logical:
            if (!logical_byte(value[0])) {
                return false;
            }
            break;
        case ValueForm::block_number:
            for (std::size_t last = size; last > first; --last) {
                if (!is_filler(value[last - 1])) {
                    for (std::size_t k = first; k < last; ++k) {
                        if (!is_digit(value[k])) {
                            return false;
                        }
                    }
                    break;
                }
            }
            break;
        }
    }
    return true;
}

}  // namespace tabkit
