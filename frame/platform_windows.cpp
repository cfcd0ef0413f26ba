// The Windows forms of the host calls. The C runtime's fstat knows neither a
// file's identity nor sizes past 2 GiB, so these ask the system directly.
// Names are UTF-8 inside the programs and go to the system as UTF-16: the
// ANSI calls know only the letters of one code page.
#include "platform.h"

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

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

std::wstring wide(const char* text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (size <= 0) {
        return std::wstring();
    }
    std::wstring converted(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, converted.data(), size);
    converted.pop_back();  // the NUL the count includes
    return converted;
}

std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return std::string();
    }
    std::string converted(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    converted.pop_back();
    return converted;
}

// The console's code page before the run, 0 where there is no console to restore.
UINT console_code_page_before = 0;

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
    const int descriptor =
        _wopen(wide(name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) {
        _close(descriptor);
    }
    return stream;
}

std::FILE* open_file_keeping_writers_out(const char* name, const char* mode, bool& in_use)
{
    in_use = false;
    const bool writing = std::string(mode).find('+') != std::string::npos;
    int descriptor = -1;
    // Others may read the table meanwhile, but none may write to it.
    const errno_t error = _wsopen_s(&descriptor, wide(name).c_str(), (writing ? _O_RDWR : _O_RDONLY) | _O_BINARY,
                                    _SH_DENYWR, 0);
    if (error != 0) {
        in_use = _doserrno == ERROR_SHARING_VIOLATION || _doserrno == ERROR_LOCK_VIOLATION;
        errno = error;
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, writing ? "r+b" : "rb");
    if (stream == nullptr) {
        _close(descriptor);
    }
    return stream;
}

std::FILE* reopen_for_writing(std::FILE* reading, const char* name, bool& in_use)
{
    // Its own share mode would refuse this run the right to write: the reading one goes first.
    std::fclose(reading);
    return open_file_keeping_writers_out(name, "r+b", in_use);
}

int rename_without_replacing(const char* from, const char* to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails where `to` is there.
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
        return 0;
    }
    const DWORD error = GetLastError();
    errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST
            : error == ERROR_ACCESS_DENIED                              ? EACCES
                                                                        : EIO;
    return -1;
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
    const HANDLE named = CreateFileW(wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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

void take_arguments_as_utf8(int& argc, char**& argv)
{
    // Kept for the whole run, as the C runtime keeps its own argv.
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return;  // the ANSI arguments, then
    }
    for (int i = 0; i < count; ++i) {
        texts.push_back(utf8(arguments[i]));
    }
    LocalFree(arguments);
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
}

void use_utf8_console()
{
    // The console's code page is the console's, not the run's: kept to be restored.
    const UINT before = GetConsoleOutputCP();
    if (before != 0 && before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8) != 0) {
        console_code_page_before = before;
    }
}

void restore_console()
{
    if (console_code_page_before != 0) {
        SetConsoleOutputCP(console_code_page_before);
        console_code_page_before = 0;
    }
}

std::FILE* open_file(const char* name, const char* mode)
{
    return _wfopen(wide(name).c_str(), wide(mode).c_str());
}

bool file_exists(const char* name)
{
    return GetFileAttributesW(wide(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int remove_file(const char* name)
{
    return _wremove(wide(name).c_str());
}

int folder_write_error(const char* name)
{
    const std::string path(name);
    const auto separator = path.find_last_of("\\/:");
    std::string folder = separator == std::string::npos ? "." : path.substr(0, separator + 1);
    if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/') && folder[folder.size() - 2] != ':') {
        folder.pop_back();
    }
    // The read-only attribute and a read-only volume; the folder's access list
    // is met when the undo file is made.
    return _waccess(wide(folder.c_str()).c_str(), 2) == 0 ? 0 : errno;
}

std::vector<std::string> names_in_case_sensitive_folder(const std::string& /*folder*/)
{
    return {};
}

int list_folder(const std::string& folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    WIN32_FIND_DATAW found{};
    const HANDLE listing = FindFirstFileW(wide(path_in_folder(folder, "*").c_str()).c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_ACCESS_DENIED                                                                 ? EACCES
               : error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND || error == ERROR_DIRECTORY ? ENOENT
                                                                                                            : EIO;
    }
    int error = 0;
    do {
        std::string name = utf8(found.cFileName);
        if (name == "." || name == "..") {
            continue;
        }
        const DWORD attributes = found.dwFileAttributes;
        // A reparse point (a symbolic link, a junction) is not followed.
        const EntryKind kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? EntryKind::link
                               : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? EntryKind::folder
                               : (attributes & FILE_ATTRIBUTE_DEVICE) != 0      ? EntryKind::other
                                                                                : EntryKind::file;
        entries.push_back(FolderEntry{std::move(name), kind});
    } while (FindNextFileW(listing, &found) != 0);
    if (GetLastError() != ERROR_NO_MORE_FILES) {
        error = EIO;
    }
    FindClose(listing);
    return error;
}

bool is_folder(const char* name)
{
    const DWORD attributes = GetFileAttributesW(wide(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string path_in_folder(const std::string& folder, const std::string& name)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/' && path.back() != ':') {
        path.push_back('\\');
    }
    return path.append(name);
}

bool slash_question_is_help()
{
    return true;
}

std::string manual_place(const char* program)
{
    // The ZIP holds each manual page as text beside the programs.
    std::string place = program;
    place.append(".txt, beside ").append(program).append(".exe");
    return place;
}

bool is_plain_file(const char* name)
{
    const DWORD attributes = GetFileAttributesW(wide(name).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

int replace_file(const char* from, const char* to)
{
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
}

void binary_standard_output()
{
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace tabkit
