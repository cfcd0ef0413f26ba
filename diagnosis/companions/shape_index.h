// A shapefile's index (.shx) beside the table: a 100-byte header and 8 bytes
// per shape, so that its length tells the number of shapes exactly.
#pragma once

#include <cstdint>
#include <string>

namespace tabkit {

inline constexpr std::int64_t SHX_HEADER_SIZE = 100;
inline constexpr std::int64_t SHX_RECORD_SIZE = 8;
inline constexpr std::uint32_t SHX_FILE_CODE = 9994;

struct ShapeIndex {
    bool found = false;
    std::string name;
    std::int64_t size = 0;
    bool whole = false;      // its file code, its stated length and its size agree
    std::int64_t shapes = 0;  // (size - 100) / 8, where whole
};

ShapeIndex read_shape_index(const std::string& name);

}  // namespace tabkit
