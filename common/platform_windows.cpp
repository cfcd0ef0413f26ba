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
        std::freopen("NUL", "w", stdout);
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
