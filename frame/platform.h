// The few calls that differ between hosts: the POSIX forms in
// platform_posix.cpp, the Windows ones in platform_windows.cpp.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// Opens `name` in `mode` ("rb" or "r+b") and keeps other writers out while
// it stays open: on POSIX a lock on the whole file (shared while reading,
// sole while writing), on Windows a share mode that refuses writers.
// nullptr on failure, errno set; `in_use` tells that another program holds
// the file. Where the file system offers no locks at all, it opens unlocked.
std::FILE* open_file_keeping_writers_out(const char* name, const char* mode, bool& in_use);

// The same file opened again for reading and writing, writers kept out;
// `reading` (opened as above) is closed either way. POSIX holds the lock
// throughout; Windows lets go of the file for the moment between the two.
std::FILE* reopen_for_writing(std::FILE* reading, const char* name, bool& in_use);

// Gives the file `from` the name `to`, and fails (EEXIST) where a file of
// that name is there already. 0 on success, -1 on failure with errno set.
int rename_without_replacing(const char* from, const char* to);

// True when `name` denotes an existing file that is the very file open in
// `stream` (the same device and inode, so links count too).
bool is_same_file(std::FILE* stream, const char* name);

// File names are UTF-8 inside the programs on every host (on POSIX they are
// the bytes as given). The command line in the same form: on Windows the
// arguments are taken from the wide command line, since the ANSI one turns
// every letter outside its code page into "?". On POSIX nothing changes.
void take_arguments_as_utf8(int& argc, char**& argv);

// The console shows UTF-8 text while the run lasts, and what it showed before
// once it ends. No-ops where terminals take the bytes as they are.
void use_utf8_console();
void restore_console();

// fopen, with the name as UTF-8.
std::FILE* open_file(const char* name, const char* mode);

// There is a file (or a folder) of that name.
bool file_exists(const char* name);

// Removes the file. 0 on success, -1 on failure with errno set.
int remove_file(const char* name);

// 0 where a new file can be made in the folder that holds `name`; else the
// errno value that says why not (EACCES, EROFS, ...).
int folder_write_error(const char* name);

// The names of the entries in `folder`, where the host tells names apart by
// their case. None on Windows: its names are case-blind, so "NAME.DBF" opens
// "name.dbf" already.
std::vector<std::string> names_in_case_sensitive_folder(const std::string& folder);

// What an entry of a folder is, seen as the entry itself: a symbolic link
// (on Windows any reparse point) is a link, whatever it points at.
enum class EntryKind { file, folder, link, other };

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::other;
};

// The entries of `folder`, "." and ".." left out, in no set order. 0, or the
// errno value that says why the folder could not be listed (EACCES, ...).
int list_folder(const std::string& folder, std::vector<FolderEntry>& entries);

// `name` is a folder, or a link to one.
bool is_folder(const char* name);

// The path of `name` inside `folder`, joined by the host's separator.
std::string path_in_folder(const std::string& folder, const std::string& name);

// "/?" asks for help, as it does of the host's own programs (Windows).
bool slash_question_is_help();

// Where the program's manual is: "man tabcheck", or the text file beside the program.
std::string manual_place(const char* program);

// `name` is a plain file (no folder, device or pipe), or a link to one.
bool is_plain_file(const char* name);

// Puts the file `from` in the place of `to`, which may be there: in one step
// where the host allows it. 0 on success, -1 on failure with errno set.
int replace_file(const char* from, const char* to);

// Standard output takes bytes as they are: no line end turned into another.
void binary_standard_output();

}  // namespace tabkit
