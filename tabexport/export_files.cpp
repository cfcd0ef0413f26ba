/*
 * Opens an export's output under its part name, then either renames it into place or removes it.
 * open_output has to come first, since it sets the `file` and `part` that finish_output and
 * drop_output work on. Standard output is flushed at most, never closed or renamed.
 */
#include "export_files.h"

#include <cerrno>

#include "platform.h"

namespace tabkit {

namespace {

constexpr std::size_t OUTPUT_BUFFER = std::size_t{1} << 20;

}  // namespace

std::string refusal_of(const std::string& name, bool force)
{
    if (name == "-" || !file_exists(name.c_str())) {
        return "";
    }
    if (!force) {
        return "Unable to export into a file that is there (--force replaces it) -> ";
    }
    if (!is_plain_file(name.c_str())) {
        return "Unable to replace what is no plain file -> ";
    }
    return "";
}

int open_output(OutputFile& out, bool force)
{
    if (to_standard_output(out)) {
        binary_standard_output();
        out.file = stdout;
        return 0;
    }
    out.part = out.name + ".part";
    if (force && is_plain_file(out.part.c_str())) {
        remove_file(out.part.c_str());
    }
    out.file = create_new_file(out.part.c_str());
    if (out.file == nullptr) {
        return errno;
    }
    // Has to come before the first write to the stream; the null pointer leaves the buffer's
    // memory to the library.
    std::setvbuf(out.file, nullptr, _IOFBF, OUTPUT_BUFFER);
    return 0;
}

int finish_output(OutputFile& out)
{
    if (to_standard_output(out)) {
        out.file = nullptr;
        // EIO stands in where errno is 0, so that a failure is not returned as success.
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : (errno != 0 ? errno : EIO);
    }
    errno = 0;
    // Closing writes out what is still buffered, so a full disk may show only here.
    const bool closed = out.file == nullptr || std::fclose(out.file) == 0;
    out.file = nullptr;
    if (!closed) {
        const int error = errno != 0 ? errno : EIO;
        remove_file(out.part.c_str());
        return error;
    }
    const int renamed = out.replace ? replace_file(out.part.c_str(), out.name.c_str())
                                    : rename_without_replacing(out.part.c_str(), out.name.c_str());
    if (renamed != 0) {
        // Kept before remove_file, which may change errno.
        const int error = errno;
        remove_file(out.part.c_str());
        return error;
    }
    return 0;
}

void drop_output(OutputFile& out)
{
    if (to_standard_output(out)) {
        out.file = nullptr;
        return;
    }
    if (out.file != nullptr) {
        std::fclose(out.file);
        out.file = nullptr;
    }
    if (!out.part.empty()) {
        remove_file(out.part.c_str());
    }
}

}  // namespace tabkit
