// The few calls that differ between hosts. The POSIX forms live in
// platform_posix.cpp; a Windows build supplies its own file beside it.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tabkit {

// Puts the null device behind any of the three standard streams that the
// program was started without, so that no file it opens takes their place.
void ensure_standard_streams();

// Size of the file behind an open stream, asked of the open file and not by
// name; the stream's position is left alone. 0 on success, -1 on failure.
int get_file_size(std::FILE* stream, std::int64_t* size);

bool is_terminal(std::FILE* stream);

// True when `name` denotes an existing file that is the very file open in
// `stream` (the same device and inode, so links count too).
bool is_same_file(std::FILE* stream, const char* name);

}  // namespace tabkit
