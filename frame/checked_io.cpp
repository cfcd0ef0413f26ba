/*
 * Wraps the stream calls so that callers need no error branch: a failure goes to fatal, which ends
 * the run, and a return means success. Reads and writes use an element size of 1, so the count
 * that comes back compares directly with the span's size in bytes.
 */
#include "checked_io.h"

#include <cerrno>

#include "platform.h"
#include "report.h"

namespace tabkit {

std::FILE* open_or_fail(const std::string& name, const char* mode)
{
    // Cleared first, since the test below reads errno and a value left by an earlier call could
    // pass for this one's reason.
    errno = 0;
    std::FILE* stream = open_file(name.c_str(), mode);
    if (stream == nullptr && errno == NOT_A_REGULAR_FILE) {
        // Said, as it is none of the failures the old report stands for; the name as it is, as in every report.
        report("Unable to open -> ", name, 1);
        // This ends the run, so the general message below is not printed as well.
        fatal("  ", reason_text(NOT_A_REGULAR_FILE));
    }
    if (stream == nullptr) {
        fatal("Unable to open -> ", name);
    }
    return stream;
}

void read_or_fail(std::FILE* stream, std::span<std::uint8_t> bytes, std::string_view message,
                  std::string_view name)
{
    if (std::fread(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        fatal(message, name);
    }
}

std::size_t read_to_end_or_fail(std::FILE* stream, std::span<std::uint8_t> bytes,
                                std::string_view message, std::string_view name)
{
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), stream);
    // A short count alone is the end of the file: 100 bytes asked with 40 left gives 40. Only the
    // stream's error flag makes it a failure.
    if (got != bytes.size() && std::ferror(stream) != 0) {
        fatal(message, name);
    }
    return got;
}

void write_or_fail(std::FILE* stream, std::span<const std::uint8_t> bytes,
                   std::string_view message, std::string_view name)
{
    // Success may mean only that the bytes reached the stream's buffer; a later flush or close can
    // still fail.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        fatal(message, name);
    }
}

void write_and_flush_or_fail(std::FILE* stream, std::span<const std::uint8_t> bytes,
                             std::string_view message, std::string_view name)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() ||
        std::fflush(stream) != 0) {
        fatal(message, name);
    }
}

void seek_or_fail(std::FILE* stream, long offset, std::string_view message,
                  std::string_view name)
{
    // A long has 32 bits on some hosts, Windows among them, which limits the offset there to
    // 2147483647.
    if (std::fseek(stream, offset, SEEK_SET) != 0) {
        fatal(message, name);
    }
}

void seek_far_or_fail(std::FILE* stream, std::int64_t offset, std::string_view message,
                      std::string_view name)
{
    if (seek_file(stream, offset) != 0) {
        fatal(message, name);
    }
}

std::int64_t size_or_fail(std::FILE* stream, std::string_view message, std::string_view name)
{
    std::int64_t size = 0;
    if (get_file_size(stream, &size) != 0) {
        fatal(message, name);
    }
    return size;
}

}  // namespace tabkit
