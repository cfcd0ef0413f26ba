/*
 * Answers questions about open streams by asking the system about their descriptors.
 */
#include "platform.h"

#ifdef _WIN32
#error "platform_posix.cpp is for POSIX hosts; Windows builds take platform_windows.cpp"
#endif

#include <sys/stat.h>
#include <unistd.h>

namespace tabkit {

int get_file_size(std::FILE* stream, std::int64_t* size)
{
    struct stat info {};
    // On failure *size keeps its old value.
    if (fstat(fileno(stream), &info) != 0) {
        return -1;
    }
    *size = static_cast<std::int64_t>(info.st_size);
    return 0;
}

bool is_terminal(std::FILE* stream)
{
    return isatty(fileno(stream)) == 1;
}

bool is_same_file(std::FILE* stream, const char* name)
{
    struct stat open_info {};
    struct stat named_info {};
    // A name that cannot be looked up, such as one not yet existing, counts as a different file.
    if (fstat(fileno(stream), &open_info) != 0 || stat(name, &named_info) != 0) {
        return false;
    }
    return open_info.st_dev == named_info.st_dev && open_info.st_ino == named_info.st_ino;
}

}  // namespace tabkit
