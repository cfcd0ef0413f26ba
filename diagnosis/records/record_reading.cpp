#include "record_reading.h"

#include <algorithm>
#include <cstring>

#include "flag_scan.h"
#include "value_check.h"

namespace tabkit {

namespace {

bool blank(std::uint8_t c)
{
    return c == ' ' || c == 0x00;
}

bool flagged(std::span<const std::uint8_t> record)
{
    return record[0] == IN_USE_FLAG || record[0] == DELETED_FLAG;
}

// A NUL at a field's end and at the next one's start: a writer pads inside a
// field, so a run of NULs across fields is zeros laid over the record.
bool zeros_across_fields(const std::vector<RecordField>& fields, std::span<const std::uint8_t> record)
{
    for (std::size_t k = 0; k + 1 < fields.size(); ++k) {
        const RecordField& field = fields[k];
        const RecordField& next = fields[k + 1];
        if (next.offset + next.length > record.size() || field.length == 0 || next.length == 0) {
            break;
        }
        if (record[field.offset + field.length - 1] == 0x00 && record[next.offset] == 0x00 && textual_field(field) &&
            textual_field(next)) {
            return true;
        }
    }
    return false;
}

// A value, then NULs up to the field's end: a writer's padding.
bool padded_with_nuls(std::span<const std::uint8_t> value)
{
    const auto first_nul = std::find(value.begin(), value.end(), 0x00);
    return first_nul != value.begin() && std::all_of(first_nul, value.end(), [](std::uint8_t c) { return c == 0x00; });
}

}  // namespace

bool typed_field(char type)
{
    switch (type) {
    case 'N': case 'F': case 'D': case 'L': case 'M': case 'G': case 'P': return true;
    default: return false;
    }
}

bool textual_field(const RecordField& field)
{
    switch (field.type) {
    case 'C': case 'N': case 'F': case 'D': case 'L': return true;
    case 'M': case 'G': case 'P': return field.length == 10;
    default: return false;
    }
}

Reading reading_of(const std::vector<RecordField>& fields, const Alignment& alignment,
                   std::span<const std::uint8_t> record)
{
    if (record.empty() || !flagged(record) || !values_parse(fields, record)) {
        return Reading::broken;
    }
    Reading reading = Reading::whole;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const RecordField& field = fields[k];
        if (field.offset + field.length > record.size()) {
            break;
        }
        if (!textual_field(field)) {
            continue;
        }
        const auto value = record.subspan(field.offset, field.length);
        // A NUL in a number, a date or a memo pointer trips readers; where the
        // writer's own records hold none, it is damage. Where the writer pads
        // values with NULs, a value padded so is its own.
        const bool typed = typed_field(field.type);
        const bool foreign_nul = typed && alignment.nul_seen[k] == 0;
        if ((foreign_nul || alignment.never_nul[k] != 0) && std::find(value.begin(), value.end(), 0x00) != value.end()) {
            if (foreign_nul && !(alignment.nul_pads && padded_with_nuls(value))) {
                return Reading::broken;
            }
            reading = Reading::odd;
        }
        // A blank value is no damage: real tables leave whole columns blank in
        // stretches of records (a zeroed block shows by its NULs instead); but
        // not a number that the records at both ends hold, every one of them.
        const bool front_blank = value.empty() || blank(value.front());
        const bool back_blank = value.empty() || blank(value.back());
        if (front_blank && back_blank && std::all_of(value.begin(), value.end(), blank)) {
            reading = alignment.filled[k] != 0 ? Reading::odd : reading;
            continue;
        }
        // Numbers to the right is a writer's rule: a number that ends in a
        // blank where the writer's never do is read across fields. The rest
        // are the values' own (a text that fills its field, a number as wide
        // as its field in the first and last records).
        const bool number = field.type == 'N' || field.type == 'F';
        if (number && alignment.right[k] != 0 && back_blank && !(alignment.nul_pads && padded_with_nuls(value))) {
            return Reading::broken;
        }
        if ((alignment.right[k] != 0 && back_blank) || (alignment.left[k] != 0 && front_blank)) {
            reading = Reading::odd;
        }
    }
    if (reading == Reading::odd && zeros_across_fields(fields, record)) {
        return Reading::broken;
    }
    return reading;
}

ReadingCheck prepare_reading(const std::vector<RecordField>& fields, const Alignment& alignment,
                             std::uint32_t record_size)
{
    ReadingCheck check;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const RecordField& field = fields[k];
        if (field.offset + field.length > record_size) {
            break;  // as reading_of stops
        }
        FieldCheck f;
        f.offset = field.offset;
        f.length = field.length;
        f.right = alignment.right[k] != 0;
        f.left = alignment.left[k] != 0;
        f.filled = alignment.filled[k] != 0;
        // Without NULs in it, a value counts as padded with them (none is
        // left before its end): a number read across fields is odd then.
        f.right_breaks = (field.type == 'N' || field.type == 'F') && f.right && !alignment.nul_pads;
        switch (field.type) {
        case 'N': case 'F': f.shape = FieldShape::number; break;
        // A date or a logical of another length is checked as text is.
        case 'D': f.shape = field.length == 8 ? FieldShape::date : FieldShape::text; break;
        case 'L': f.shape = field.length == 1 ? FieldShape::logical : FieldShape::text; break;
        case 'M': case 'G': case 'P': f.shape = FieldShape::pointer; break;
        default: f.shape = FieldShape::text; break;
        }
        // Binary fields tell nothing; text with no rule to break neither.
        if (!textual_field(field) || (f.shape == FieldShape::text && !f.right && !f.left && !f.filled)) {
            continue;
        }
        check.fields.push_back(f);
    }
    return check;
}

namespace {

// The reading of one field's value `value` (of `length` bytes) in a record
// without NULs: blanks are spaces only.
Reading field_reading(const FieldCheck& f, const std::uint8_t* value)
{
    const std::uint32_t length = f.length;
    std::uint32_t first = 0;
    std::uint32_t last = length;
    switch (f.shape) {
    case FieldShape::date: {
        if (is_date(std::span<const std::uint8_t>(value, 8))) {
            return Reading::whole;  // digits: no blank at either end
        }
        break;
    }
    case FieldShape::logical:
        if (value[0] != ' ') {
            return is_logical(value[0]) ? Reading::whole : Reading::broken;
        }
        break;
    case FieldShape::number:
    case FieldShape::pointer: {
        while (first < last && value[first] == ' ') {
            ++first;
        }
        while (last > first && value[last - 1] == ' ') {
            --last;
        }
        if (first == last) {
            break;
        }
        const std::span<const std::uint8_t> text(value + first, last - first);
        const bool parses = f.shape == FieldShape::number
                                ? is_number(text) || std::all_of(text.begin(), text.end(), [](std::uint8_t c) { return c == '*'; })
                                : std::all_of(text.begin(), text.end(), [](std::uint8_t c) { return c >= '0' && c <= '9'; });
        if (!parses) {
            return Reading::broken;
        }
        const bool front_blank = first > 0;
        const bool back_blank = last < length;
        if (f.right_breaks && back_blank) {
            return Reading::broken;
        }
        return (f.right && back_blank) || (f.left && front_blank) ? Reading::odd : Reading::whole;
    }
    case FieldShape::text: {
        const bool front_blank = length == 0 || value[0] == ' ';
        const bool back_blank = length == 0 || value[length - 1] == ' ';
        if (!(front_blank && back_blank)) {
            return (f.right && back_blank) || (f.left && front_blank) ? Reading::odd : Reading::whole;
        }
        if (std::any_of(value, value + length, [](std::uint8_t c) { return c != ' '; })) {
            return f.right || f.left ? Reading::odd : Reading::whole;
        }
        break;
    }
    }
    // A date that is no date: blank, or it fails.
    if (f.shape == FieldShape::date && std::any_of(value, value + length, [](std::uint8_t c) { return c != ' '; })) {
        return Reading::broken;
    }
    // Blank.
    return f.filled ? Reading::odd : Reading::whole;
}

}  // namespace

Reading quick_reading(const ReadingCheck& check, const std::vector<RecordField>& fields, const Alignment& alignment,
                      std::span<const std::uint8_t> record)
{
    if (record.empty() || !flagged(record)) {
        return Reading::broken;
    }
    // NULs bring the writer's padding and zeros laid over fields into it.
    if (std::memchr(record.data(), 0x00, record.size()) != nullptr) {
        return reading_of(fields, alignment, record);
    }
    Reading reading = Reading::whole;
    for (const FieldCheck& f : check.fields) {
        const Reading field = field_reading(f, record.data() + f.offset);
        if (field == Reading::broken) {
            return Reading::broken;
        }
        reading = field == Reading::odd ? Reading::odd : reading;
    }
    return reading;
}

}  // namespace tabkit
