#include "platform.h"

#ifdef _WIN32
#error "platform_posix.cpp is for POSIX hosts; Windows builds take platform_windows.cpp"
#endif

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tabkit {

namespace {

// The folder that holds `name`.
std::string folder_of(const char* name)
{
    const std::string path(name);
    const auto slash = path.rfind('/');
    // "data/a.dbf" gives "data", "/a.dbf" gives "/" and "a.dbf" gives ".", so the result is never
    // empty for such names.
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int get_file_size(std::FILE* stream, std::int64_t* size)
{
    // Bytes still in the stream's buffer are not counted, since the system has not been given them
    // yet.
    struct stat info {};
    if (fstat(fileno(stream), &info) != 0) {
        return -1;
    }
    *size = static_cast<std::int64_t>(info.st_size);
    return 0;
}

void ensure_standard_streams()
{
    // Rising order matters: with 0 and 1 both closed, the first open takes 0 and the second takes
    // 1, each landing where it is wanted.
    for (const int descriptor : {0, 1, 2}) {
        // Only EBADF means closed; a descriptor that fails in another way is left alone.
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        const int opened = open("/dev/null", descriptor == 2 ? O_WRONLY : O_RDONLY);
        if (opened < 0) {
            std::_Exit(2);  // nothing can be reported safely, and no table is touched yet
        }
        if (opened != descriptor) {
            // open() takes the lowest free descriptor, and the lower ones are open by
            // now; should it differ all the same, move it where it belongs.
            if (dup2(opened, descriptor) < 0) {
                std::_Exit(2);
            }
            close(opened);
        }
    }
}

bool is_terminal(std::FILE* stream)
{
    return isatty(fileno(stream)) == 1;
}

int flush_to_disk(std::FILE* stream)
{
    // fsync reaches only what the system already holds, so the buffer must be flushed before it.
    if (std::fflush(stream) != 0 || fsync(fileno(stream)) != 0) {
        return -1;
    }
    return 0;
}

int flush_folder_to_disk(const char* name)
{
    // A folder can be opened for reading only, and that is enough for fsync to write out its
    // entries.
    const int descriptor = open(folder_of(name).c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) {
        return -1;
    }
    const int synced = fsync(descriptor);
    close(descriptor);
    return synced == 0 ? 0 : -1;
}

int set_file_size(std::FILE* stream, std::int64_t size)
{
    // Flushed first, as buffered bytes written after the cut could make the file grow again.
    if (std::fflush(stream) != 0 || ftruncate(fileno(stream), static_cast<off_t>(size)) != 0) {
        return -1;
    }
    return 0;
}

int seek_file(std::FILE* stream, std::int64_t offset)
{
    return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0 ? 0 : -1;
}

std::FILE* create_new_file(const char* name)
{
    // O_EXCL with O_CREAT makes the check and the creation one step, so no other process can slip
    // a file in between. A symbolic link of that name makes it fail too, even one that points
    // nowhere.
    const int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* stream = fdopen(descriptor, "wb");
    if (stream == nullptr) {
        // The stream takes over the descriptor only when fdopen succeeds; otherwise it must be
        // closed here or it leaks.
        close(descriptor);
    }
    return stream;
}

namespace {

// An open file's own lock where the host has one (Linux): a process's
// fcntl lock would go with the first descriptor of the file it closes, and
// judging a table opens and closes it again. These still meet the fcntl
// locks other programs take. Elsewhere flock, which belongs to the open file too.
int lock_whole_file(int descriptor, bool writing)
{
#ifdef F_OFD_SETLK
    struct flock lock {};
    lock.l_type = writing ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however far the file grows
    return fcntl(descriptor, F_OFD_SETLK, &lock);
#else
    return flock(descriptor, (writing ? LOCK_EX : LOCK_SH) | LOCK_NB);
#endif
}

// The lock refused because another program holds one; any other failure
// means the file system keeps no locks, and the file is used unlocked.
bool held_elsewhere(int error)
{
    return error == EAGAIN || error == EACCES || error == EWOULDBLOCK;
}

std::FILE* open_locked(const char* name, bool writing, bool& in_use)
{
    in_use = false;
    const int descriptor = open(name, writing ? O_RDWR : O_RDONLY);
    if (descriptor < 0) {
        return nullptr;
    }
    if (lock_whole_file(descriptor, writing) != 0 && held_elsewhere(errno)) {
        const int error = errno;
        close(descriptor);
        in_use = true;
        errno = error;
        return nullptr;
    }
    std::FILE* stream = fdopen(descriptor, writing ? "r+b" : "rb");
    if (stream == nullptr) {
        close(descriptor);
    }
    return stream;
}

}  // namespace

std::FILE* open_file_keeping_writers_out(const char* name, const char* mode, bool& in_use)
{
    return open_locked(name, std::string_view(mode).find('+') != std::string_view::npos, in_use);
}

std::FILE* reopen_for_writing(std::FILE* reading, const char* name, bool& in_use)
{
    in_use = false;
    const int descriptor = open(name, O_RDWR);
    if (descriptor < 0) {
        const int error = errno;
        std::fclose(reading);
        errno = error;
        return nullptr;
    }
    // Shared beside the reading one's first, then that one closed and this made
    // sole: at no moment is the file without a lock of this run.
    const bool shared = lock_whole_file(descriptor, false) == 0 || !held_elsewhere(errno);
    std::fclose(reading);
    if (!shared || (lock_whole_file(descriptor, true) != 0 && held_elsewhere(errno))) {
        const int error = errno;
        close(descriptor);
        in_use = true;
        errno = error;
        return nullptr;
    }
    std::FILE* stream = fdopen(descriptor, "r+b");
    if (stream == nullptr) {
        close(descriptor);
    }
    return stream;
}

int rename_without_replacing(const char* from, const char* to)
{
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
#endif
    // A second name, then the first one gone: link() refuses a name that is there.
    if (link(from, to) == 0) {
        return unlink(from);
    }
    return -1;
}

bool is_same_file(std::FILE* stream, const char* name)
{
    struct stat open_info {};
    struct stat named_info {};
    if (fstat(fileno(stream), &open_info) != 0 || stat(name, &named_info) != 0) {
        return false;
    }
    return open_info.st_dev == named_info.st_dev && open_info.st_ino == named_info.st_ino;
}

void take_arguments_as_utf8(int& /*argc*/, char**& /*argv*/)
{
    // The bytes as given are the names the file system knows.
}

void use_utf8_console()
{
}

void restore_console()
{
}

std::FILE* open_file(const char* name, const char* mode)
{
    return std::fopen(name, mode);
}

bool file_exists(const char* name)
{
    // stat follows links, so a link that points nowhere counts as no file, as does a name that
    // cannot be looked up.
    struct stat info {};
    return stat(name, &info) == 0;
}

int remove_file(const char* name)
{
    return unlink(name);
}

int folder_write_error(const char* name)
{
    // access() answers for a read-only mount too (EROFS), not only for the modes.
    return access(folder_of(name).c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

std::vector<std::string> names_in_case_sensitive_folder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return names;
    }
    // Unlike list_folder, this keeps "." and "..", and a folder that cannot be opened gives an
    // empty list with no error.
    while (const dirent* entry = readdir(listing)) {
        names.emplace_back(entry->d_name);
    }
    closedir(listing);
    return names;
}

namespace {

EntryKind kind_of_mode(mode_t mode)
{
    return S_ISREG(mode)   ? EntryKind::file
           : S_ISDIR(mode) ? EntryKind::folder
           : S_ISLNK(mode) ? EntryKind::link
                           : EntryKind::other;
}

}  // namespace

int list_folder(const std::string& folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return errno;
    }
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells them apart. It
        // is cleared on every pass because the calls in between may set it.
        errno = 0;
        const dirent* entry = readdir(listing);
        if (entry == nullptr) {
            break;
        }
        const std::string name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        FolderEntry found{name, EntryKind::other};
        switch (entry->d_type) {
        case DT_REG: found.kind = EntryKind::file; break;
        case DT_DIR: found.kind = EntryKind::folder; break;
        case DT_LNK: found.kind = EntryKind::link; break;
        case DT_UNKNOWN: {
            // Some file systems leave the type to a look of its own; lstat does not follow a link.
            struct stat info {};
            // An entry that lstat cannot examine stays `other`, which walk_order then drops.
            if (lstat(path_in_folder(folder, name).c_str(), &info) == 0) {
                found.kind = kind_of_mode(info.st_mode);
            }
            break;
        }
        default: break;
        }
        entries.push_back(std::move(found));
    }
    // Saved before closedir can change it. On a failure midway, the entries read so far stay in
    // `entries` beside the error.
    const int error = errno;
    closedir(listing);
    return error;
}

bool is_folder(const char* name)
{
    struct stat info {};
    return stat(name, &info) == 0 && S_ISDIR(info.st_mode);
}

std::string path_in_folder(const std::string& folder, const std::string& name)
{
    std::string path = folder;
    // "data" and "data/" both give "data/a.dbf", and an empty folder gives the bare name. An empty
    // name gives "data/", the form order_key sorts folders by.
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    return path.append(name);
}

bool slash_question_is_help()
{
    return false;
}

std::string manual_place(const char* program)
{
    std::string place = "man ";
    place += program;
    return place;
}

bool is_plain_file(const char* name)
{
    struct stat info {};
    return stat(name, &info) == 0 && S_ISREG(info.st_mode);
}

int replace_file(const char* from, const char* to)
{
    return std::rename(from, to) == 0 ? 0 : -1;
}

void binary_standard_output() {}

}  // namespace tabkit
