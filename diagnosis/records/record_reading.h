// How one record reads at a layout: whole, odd or broken, by its flag, its
// values and the alignment its writer's records show. Spelled out field by
// field in reading_of; told byte-wise from a table of the fields prepared
// once per walk in quick_reading, which gives the same answer. Pure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "record_fields.h"

namespace tabkit {

// How the table's writer aligns each field's values: numbers to the right,
// text to the left, as the records read in step show it. One entry a field.
struct Alignment {
    std::vector<char> right;
    std::vector<char> left;
    std::vector<char> never_nul;    // none holds a NUL in it
    std::vector<char> nul_seen;     // NULs in it are the writer's, not damage
    std::vector<char> filled;       // a number never blank at either end
    bool nul_pads = false;          // the writer pads some field's values with NULs
};

// Whole; odd, where its flag and values are sound but a rule that the first
// and last records show does not hold (a text that fills its field there, a
// number as wide as its field, no NUL in a field); broken.
enum class Reading { whole, odd, broken };

// Numbers, dates, logicals and memo pointers: fields whose values have a form.
bool typed_field(char type);

// Fields whose bytes are text: the rest (a binary memo pointer, an integer,
// a date and time) hold blanks and NULs as any other byte, and follow no
// alignment.
bool textual_field(const RecordField& field);

// The reading of a record of the fields' size, flag first.
Reading reading_of(const std::vector<RecordField>& fields, const Alignment& alignment,
                   std::span<const std::uint8_t> record);

// What quick_reading checks of one field, and how.
enum class FieldShape : std::uint8_t { number, date, logical, pointer, text };

struct FieldCheck {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    FieldShape shape = FieldShape::text;
    bool right = false;   // alignment rules, as Alignment holds them
    bool left = false;
    bool filled = false;
    bool right_breaks = false;  // a number that ends in a blank is read across fields
};

// The fields whose bytes can make a record without NULs read other than
// whole, prepared once for records of `record_size` bytes.
struct ReadingCheck {
    std::vector<FieldCheck> fields;
};

ReadingCheck prepare_reading(const std::vector<RecordField>& fields, const Alignment& alignment,
                             std::uint32_t record_size);

// reading_of's answer: records that hold no NUL (as sound ones of most
// writers) told from `check` alone, the rest by reading_of.
Reading quick_reading(const ReadingCheck& check, const std::vector<RecordField>& fields, const Alignment& alignment,
                      std::span<const std::uint8_t> record);

}  // namespace tabkit
