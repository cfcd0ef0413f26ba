/*
 * Reads the header of a .shx file and works out the number of shapes from the file's size, once
 * the file code and the stated length bear that size out.
 */
#include "shape_index.h"

#include <cstdio>

#include "platform.h"

namespace tabkit {

namespace {

std::uint32_t be32(const unsigned char* b)
{
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

}  // namespace

ShapeIndex read_shape_index(const std::string& name)
{
    ShapeIndex index;
    index.name = name;
    std::FILE* file = open_file(name.c_str(), "rb");
    if (file == nullptr) {
        return index;
    }
    index.found = true;
    unsigned char header[SHX_HEADER_SIZE];
    // The size is tested before the read, and the header bytes are looked at below only where
    // `read` is true, as they are unset otherwise.
    const bool read = get_file_size(file, &index.size) == 0 && index.size >= SHX_HEADER_SIZE &&
                      std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    // Bytes 24 to 27: the file's length in 16-bit words, big-endian.
    index.whole = read && be32(header) == SHX_FILE_CODE && std::int64_t{be32(header + 24)} * 2 == index.size &&
                  (index.size - SHX_HEADER_SIZE) % SHX_RECORD_SIZE == 0;
    // A file of 180 bytes must state 90 words and holds (180 - 100) / 8 = 10 shapes.
    if (index.whole) {
        index.shapes = (index.size - SHX_HEADER_SIZE) / SHX_RECORD_SIZE;
    }
    return index;
}

}  // namespace tabkit
