// Fields rebuilt from the values alone: the bytes a run of lost descriptors
// covered, read across the records, cut into columns and typed by what every
// record holds there. Columns of digits with a fixed point are N with their
// decimals, eight digits that are dates D, one of TFYN? L, and blank-padded
// text C; where nothing tells, one C field over the rest. Pure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tabkit {

// The lost span of each record read, row by row: `rows` rows of `width` bytes.
struct SpanColumns {
    std::size_t rows = 0;
    std::size_t width = 0;
    std::vector<std::uint8_t> bytes;  // rows * width

    std::uint8_t at(std::size_t row, std::size_t column) const { return bytes[row * width + column]; }
};

// How a field's boundaries and type were found.
enum class Inference {
    values,     // every record's value reads as the type, and aligns as its writers align it
    text,       // blank-padded text begins there in the records
    no_signal,  // nothing tells: a cut made to reach the count of lost descriptors, or the rest as one C
};

struct InferredField {
    std::uint32_t start = 0;  // from 0, inside the span
    std::uint32_t length = 0;
    char type = 'C';
    std::uint8_t decimals = 0;
    Inference told = Inference::no_signal;
};

// Exactly `fields` fields over the span, in order, each at most 254 bytes
// long; none where the span has fewer bytes than fields, or needs more than
// `fields` fields of 254 bytes.
std::vector<InferredField> infer_fields(const SpanColumns& columns, std::size_t fields);

// The number of fields the values alone part the span into, where no count
// is given: each place no value is split, each date and each logical.
std::size_t told_field_count(const SpanColumns& columns);

}  // namespace tabkit
