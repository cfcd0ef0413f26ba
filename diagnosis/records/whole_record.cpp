#include "whole_record.h"

#include <algorithm>
#include <cstring>

#include "flag_scan.h"
#include "value_check.h"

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

// A number, or asterisks only, as a writer fills a number too wide for its field.
bool number_text(const std::uint8_t* text, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(text, size);
    return is_number(bytes) || std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t c) { return c == '*'; });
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
            if (!is_date(std::span<const std::uint8_t>(value, 8))) {
                return false;
            }
            break;
        case ValueForm::logical:
            if (!is_logical(value[0])) {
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
