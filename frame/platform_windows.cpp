// The Windows forms of the host calls. The C runtime's fstat knows neither a
// file's identity nor sizes past 2 GiB, so these ask the system directly.
#include "platform.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdint>

namespace tabkit {

namespace {

HANDLE handle_of(std::FILE* stream)
{
    const int descriptor = _fileno(stream);
    if (descriptor < 0) {
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// No handle at start-up: a console-less start or a parent that closed it.
bool has_no_handle(int descriptor)
{
    const std::intptr_t handle = _get_osfhandle(descriptor);
    return handle == -1 || handle == -2;
}

}  // namespace

void ensure_standard_streams()
{
    if (has_no_handle(0)) {
        std::freopen("NUL", "r", stdin);
    }
    if (has_no_handle(1)) {
        // Opened for reading, so that every write fails as on the closed stream
        // and the run says so at its end.
        std::freopen("NUL", "r", stdout);
    }
    if (has_no_handle(2)) {
        std::freopen("NUL", "w", stderr);
    }
}

int get_file_size(std::FILE* stream, std::int64_t* size)
{
    // _fstat64 keeps the whole 64-bit size and, like fstat, gives 0 for devices and pipes.
    struct _stat64 info {};
    if (_fstat64(_fileno(stream), &info) != 0) {
        return -1;
    }
    *size = static_cast<std::int64_t>(info.st_size);
    return 0;
}

bool is_terminal(std::FILE* stream)
{
    // The runtime's isatty answers with a flag bit, not with 1.
    return _isatty(_fileno(stream)) != 0;
}

int flush_to_disk(std::FILE* stream)
{
    if (std::fflush(stream) != 0 || _commit(_fileno(stream)) != 0) {
        return -1;
    }
    return 0;
}

int flush_folder_to_disk(const char* /*name*/)
{
    // The file system keeps a new name with the file: a folder has nothing to flush.
    return 0;
}

int set_file_size(std::FILE* stream, std::int64_t size)
{
    if (std::fflush(stream) != 0 || _chsize_s(_fileno(stream), size) != 0) {
        return -1;
    }
    return 0;
}

int seek_file(std::FILE* stream, std::int64_t offset)
{
    return _fseeki64(stream, offset, SEEK_SET) == 0 ? 0 : -1;
}

std::FILE* create_new_file(const char* name)
{
    const int descriptor = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) {
        _close(descriptor);
    }
    return stream;
}

bool is_same_file(std::FILE* stream, const char* name)
{
    const HANDLE open_handle = handle_of(stream);
    BY_HANDLE_FILE_INFORMATION open_info{};
    if (open_handle == INVALID_HANDLE_VALUE ||
        GetFileInformationByHandle(open_handle, &open_info) == 0) {
        return false;
    }
    // No access asked, and every sharing allowed: the open table must not stand in the way.
    const HANDLE named = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION named_info{};
    const bool known = GetFileInformationByHandle(named, &named_info) != 0;
    CloseHandle(named);
    // Volume serial and file index name one file whatever the case, short name or link used.
    return known && open_info.dwVolumeSerialNumber == named_info.dwVolumeSerialNumber &&
           open_info.nFileIndexHigh == named_info.nFileIndexHigh &&
           open_info.nFileIndexLow == named_info.nFileIndexLow;
}

}  // namespace tabkit
