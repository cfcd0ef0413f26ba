// The few calls that differ between hosts: the POSIX forms in
// platform_posix.cpp, the Windows ones in platform_windows.cpp.
#pragma once

#include <cstdint>
#include <cstdio>

namespace tabkit {

// Size of the file behind an open stream, asked of the open file and not by
// name; the stream's position is left alone. 0 on success, -1 on failure.
int get_file_size(std::FILE* stream, std::int64_t* size);

// Opens each of the standard descriptors 0, 1 and 2 that is closed on the null
// device, so that no table can be opened on one of them and written to through
// a standard stream. Input then reads as ended and standard error loses its
// lines; standard output is opened for reading only, so that every write to it
// fails as it would on the closed descriptor and the run says so at its end.
// Where the null device cannot be opened the run ends at once with status 2.
void ensure_standard_streams();

bool is_terminal(std::FILE* stream);

// Puts what `stream` holds on the disk itself, not only in the system's cache:
// its buffer flushed, then the file synchronised. 0 on success, -1 on failure.
int flush_to_disk(std::FILE* stream);

// The same for the folder that holds `name`, so that a file just made there
// is found after a power loss too. 0 on success, -1 on failure.
int flush_folder_to_disk(const char* name);

// Cuts the open file to `size` bytes. 0 on success, -1 on failure.
int set_file_size(std::FILE* stream, std::int64_t size);

// Positions the stream at an offset of 64 bits, past 2 GiB on every host.
// 0 on success, -1 on failure.
int seek_file(std::FILE* stream, std::int64_t offset);

// Creates `name` for writing, binary, and fails where any file of that name
// is there already, however recently made. nullptr on failure.
std::FILE* create_new_file(const char* name);

// True when `name` denotes an existing file that is the very file open in
// `stream` (the same device and inode, so links count too).
bool is_same_file(std::FILE* stream, const char* name);

}  // namespace tabkit
