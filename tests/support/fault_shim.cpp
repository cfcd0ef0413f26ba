// Preloaded into a program under test, makes one call fail: TABKIT_FAIL=NAME:N
// fails the N-th call of NAME (fseek, fflush, fwrite, fread, fstat, fsync, and
// rename for every call that gives a file a new name) on a file other than the
// three standard streams; TABKIT_FAIL=NAME:N:kill kills the
// program at that call instead. Lets the tests reach failures that no
// real file system shows on demand, such as a seek back to the start failing.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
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

bool is_standard(std::FILE* stream)
{
    return stream == stdin || stream == stdout || stream == stderr;
}

template <class Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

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
