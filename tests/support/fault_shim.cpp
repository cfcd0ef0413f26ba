// Preloaded into a program under test, makes one call fail: TABKIT_FAIL=NAME:N
// fails the N-th call of NAME (fseek, fflush, fwrite, fread, fstat, fsync, and
// rename for every call that gives a file a new name) on a file other than the
// three standard streams; TABKIT_FAIL=NAME:N:kill kills the
// program at that call instead. Lets the tests reach failures that no
// real file system shows on demand, such as a seek back to the start failing.
// TABKIT_FAIL=malloc:SIZE fails every allocation of SIZE bytes or more, as a
// system out of memory does. TABKIT_FAIL=open_named:NAME:ERRNO fails every
// open of a path that ends in NAME with that errno value (13 EACCES, 5 EIO),
// as a file of another user or a failing disk does to a run as root.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// True when this call is the one to fail.
bool fails_now(const char* name)
{
    static int calls = 0;
    const char* fault = std::getenv("TABKIT_FAIL");
    if (fault == nullptr) {
        return false;
    }
    const char* colon = std::strchr(fault, ':');
    if (colon == nullptr || std::strncmp(fault, name, static_cast<std::size_t>(colon - fault)) != 0 ||
        std::strlen(name) != static_cast<std::size_t>(colon - fault)) {
        return false;
    }
    if (++calls != std::atoi(colon + 1)) {
        return false;
    }
    // "NAME:N:kill" ends the process at that call, as a crash or power loss would.
    if (std::strstr(colon + 1, ":kill") != nullptr) {
        raise(SIGKILL);
    }
    errno = EIO;
    return true;
}

// The C library's own allocator, for the one moment the next malloc is being looked up.
extern "C" void* __libc_malloc(std::size_t size);

// True when an allocation of `size` bytes is to fail.
bool allocation_fails(std::size_t size)
{
    const char* fault = std::getenv("TABKIT_FAIL");
    if (fault == nullptr || std::strncmp(fault, "malloc:", 7) != 0) {
        return false;
    }
    return size >= std::strtoull(fault + 7, nullptr, 10);
}

// True when opening `path` is to fail; `error` then holds the errno value.
bool open_fails(const char* path, int& error)
{
    const char* fault = std::getenv("TABKIT_FAIL");
    const char* prefix = "open_named:";
    if (fault == nullptr || std::strncmp(fault, prefix, std::strlen(prefix)) != 0) {
        return false;
    }
    const char* name = fault + std::strlen(prefix);
    const char* colon = std::strrchr(name, ':');
    if (colon == nullptr) {
        return false;
    }
    const auto name_size = static_cast<std::size_t>(colon - name);
    const std::size_t path_size = std::strlen(path);
    if (path_size < name_size || std::strncmp(path + path_size - name_size, name, name_size) != 0) {
        return false;
    }
    error = std::atoi(colon + 1);
    return true;
}

bool is_standard(std::FILE* stream)
{
    return stream == stdin || stream == stdout || stream == stderr;
}

template <class Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// open and open64 alike: the named failure, else the real call.
int open_or_fail(const char* real_name, const char* path, int flags, mode_t mode)
{
    int error = 0;
    if (open_fails(path, error)) {
        errno = error;
        return -1;
    }
    return real<int (*)(const char*, int, ...)>(real_name)(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list more;
    va_start(more, flags);
    const auto mode = static_cast<mode_t>(va_arg(more, int));
    va_end(more);
    return open_or_fail("open", path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list more;
    va_start(more, flags);
    const auto mode = static_cast<mode_t>(va_arg(more, int));
    va_end(more);
    return open_or_fail("open64", path, flags, mode);
}

void* malloc(std::size_t size)
{
    if (allocation_fails(size)) {
        errno = ENOMEM;
        return nullptr;
    }
    // The next malloc in line: the C library's, or a sanitizer's, whose free() must meet its own blocks.
    using Malloc = void* (*)(std::size_t);
    static Malloc next = nullptr;
    static bool looking_up = false;
    if (next == nullptr) {
        if (looking_up) {
            return __libc_malloc(size);  // dlsym's own needs, while it finds the next one
        }
        looking_up = true;
        next = real<Malloc>("malloc");
        looking_up = false;
    }
    return next(size);
}

int fseek(std::FILE* stream, long offset, int whence)
{
    if (!is_standard(stream) && fails_now("fseek")) {
        return -1;
    }
    return real<int (*)(std::FILE*, long, int)>("fseek")(stream, offset, whence);
}

int fflush(std::FILE* stream)
{
    if (stream != nullptr && !is_standard(stream) && fails_now("fflush")) {
        return EOF;
    }
    return real<int (*)(std::FILE*)>("fflush")(stream);
}

std::size_t fwrite(const void* data, std::size_t size, std::size_t count, std::FILE* stream)
{
    if (!is_standard(stream) && fails_now("fwrite")) {
        return 0;
    }
    return real<std::size_t (*)(const void*, std::size_t, std::size_t, std::FILE*)>("fwrite")(data, size, count,
                                                                                             stream);
}

std::size_t fread(void* data, std::size_t size, std::size_t count, std::FILE* stream)
{
    if (!is_standard(stream) && fails_now("fread")) {
        return 0;
    }
    return real<std::size_t (*)(void*, std::size_t, std::size_t, std::FILE*)>("fread")(data, size, count, stream);
}

// What a fortified build calls in place of fread where it knows the buffer's size.
std::size_t __fread_chk(void* data, std::size_t room, std::size_t size, std::size_t count, std::FILE* stream)
{
    if (!is_standard(stream) && fails_now("fread")) {
        return 0;
    }
    return real<std::size_t (*)(void*, std::size_t, std::size_t, std::size_t, std::FILE*)>("__fread_chk")(
        data, room, size, count, stream);
}

int fstat(int fd, struct stat* info)
{
    if (fd > 2 && fails_now("fstat")) {
        return -1;
    }
    return real<int (*)(int, struct stat*)>("fstat")(fd, info);
}

int fstat64(int fd, struct stat64* info)
{
    if (fd > 2 && fails_now("fstat")) {
        return -1;
    }
    return real<int (*)(int, struct stat64*)>("fstat64")(fd, info);
}

int fsync(int fd)
{
    if (fd > 2 && fails_now("fsync")) {
        return -1;
    }
    return real<int (*)(int)>("fsync")(fd);
}

// The calls a file takes a new name by: each counts as a "rename".
int rename(const char* from, const char* to)
{
    if (fails_now("rename")) {
        return -1;
    }
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned int flags)
{
    if (fails_now("rename")) {
        return -1;
    }
    return real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(from_folder, from, to_folder,
                                                                                        to, flags);
}

int link(const char* from, const char* to)
{
    if (fails_now("rename")) {
        return -1;
    }
    return real<int (*)(const char*, const char*)>("link")(from, to);
}

}  // extern "C"
