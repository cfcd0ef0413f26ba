// The file operations that succeed or end the run: each ends it with a fatal
// report of `message` and `name` where the operation fails.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace tabkit {

// Opens `name` in `mode` or ends the run with "Unable to open -> name".
std::FILE* open_or_fail(const std::string& name, const char* mode);

// All of `bytes` or the fatal report; a short read counts as failed.
void read_or_fail(std::FILE* stream, std::span<std::uint8_t> bytes, std::string_view message,
                  std::string_view name);

// Up to `bytes.size()` bytes; fewer at the end of the file, the fatal report
// where the stream reports an error. Gives the count read.
std::size_t read_to_end_or_fail(std::FILE* stream, std::span<std::uint8_t> bytes,
                                std::string_view message, std::string_view name);

void write_or_fail(std::FILE* stream, std::span<const std::uint8_t> bytes,
                   std::string_view message, std::string_view name);

// The write, then a flush, so that a write that fails only when the buffer goes
// out is reported here and not lost at closing.
void write_and_flush_or_fail(std::FILE* stream, std::span<const std::uint8_t> bytes,
                             std::string_view message, std::string_view name);

void seek_or_fail(std::FILE* stream, long offset, std::string_view message,
                  std::string_view name);

// The same at an offset of 64 bits, past 2 GiB on every host.
void seek_far_or_fail(std::FILE* stream, std::int64_t offset, std::string_view message,
                      std::string_view name);

// Size of the file open in `stream`, its position left alone.
std::int64_t size_or_fail(std::FILE* stream, std::string_view message, std::string_view name);

}  // namespace tabkit
