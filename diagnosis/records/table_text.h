// The text of a table's character fields, gathered from its records for
// telling their code page: each value without the blanks and NULs that pad
// it, one to a line, from the first records up to a sample's size.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "record_fields.h"
#include "table_source.h"

namespace tabkit {

// Where the records are and their fields: none found, nothing gathered.
struct TextLayout {
    bool found = false;
    std::uint32_t header_size = 0;
    std::uint32_t record_size = 0;
    std::int64_t records = 0;
    std::vector<RecordField> fields;
};

// Enough text to tell a page from (thousands of letters), from records read
// in one go: a table of any size costs a few milliseconds more, no more.
inline constexpr std::int64_t TEXT_SAMPLE_BYTES = 64 * 1024;
inline constexpr std::size_t TEXT_SAMPLE_CHARACTERS = 16 * 1024;

// A read that fails is noted in the source.
std::string gather_text(TableSource& source, const TextLayout& layout);

}  // namespace tabkit
