#include "undo_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform.h"
#include "report.h"

namespace tabkit {

namespace {

// A line of text first, so that a person who opens the file sees what it is.
constexpr std::string_view MAGIC = "tabrescue undo file 1\n";

void put(ByteBlock& bytes, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

bool take(std::span<const std::uint8_t> bytes, std::size_t& at, int width, std::uint64_t& value)
{
    if (bytes.size() - at < static_cast<std::size_t>(width)) {
        return false;
    }
    value = 0;
    for (int i = width; i-- > 0;) {
        value = value * 256U + bytes[at + static_cast<std::size_t>(i)];
    }
    at += static_cast<std::size_t>(width);
    return true;
}

bool take_block(std::span<const std::uint8_t> bytes, std::size_t& at, ByteBlock& block)
{
    std::uint64_t size = 0;
    if (!take(bytes, at, 4, size) || bytes.size() - at < size) {
        return false;
    }
    block.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
    at += size;
    return true;
}

// FNV-1a: enough to tell a whole file from one cut short or overwritten.
std::uint32_t checksum(std::span<const std::uint8_t> bytes)
{
    std::uint32_t hash = 2166136261U;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 16777619U;
    }
    return hash;
}

// What was written of it goes, and the run ends with the write's reason.
[[noreturn]] void discard_undo_file(std::FILE* stream, const std::string& undo, int error)
{
    if (stream != nullptr) {
        std::fclose(stream);
    }
    remove_file(undo.c_str());
    fatal_with_detail("Unable to write undo file -> ", undo, reason_text(error));
}

}  // namespace

ByteBlock encode_undo(const UndoRecord& record)
{
    ByteBlock bytes(MAGIC.begin(), MAGIC.end());
    put(bytes, static_cast<std::uint64_t>(record.original_size), 8);
    put(bytes, static_cast<std::uint64_t>(record.rescued_size), 8);
    put(bytes, record.changes.size(), 4);
    for (const Change& change : record.changes) {
        put(bytes, static_cast<std::uint64_t>(change.offset), 8);
        put(bytes, change.old_bytes.size(), 4);
        bytes.insert(bytes.end(), change.old_bytes.begin(), change.old_bytes.end());
        put(bytes, change.new_bytes.size(), 4);
        bytes.insert(bytes.end(), change.new_bytes.begin(), change.new_bytes.end());
    }
    put(bytes, checksum(bytes), 4);
    return bytes;
}

bool decode_undo(std::span<const std::uint8_t> bytes, UndoRecord& record)
{
    if (bytes.size() < MAGIC.size() + 4 || !std::equal(MAGIC.begin(), MAGIC.end(), bytes.begin())) {
        return false;
    }
    const std::size_t body = bytes.size() - 4;
    std::size_t at = body;
    std::uint64_t stored = 0;
    if (!take(bytes, at, 4, stored) || stored != checksum(bytes.first(body))) {
        return false;
    }
    const auto content = bytes.first(body);
    at = MAGIC.size();
    std::uint64_t original = 0;
    std::uint64_t rescued = 0;
    std::uint64_t count = 0;
    if (!take(content, at, 8, original) || !take(content, at, 8, rescued) || !take(content, at, 4, count)) {
        return false;
    }
    record = UndoRecord{};
    record.original_size = static_cast<std::int64_t>(original);
    record.rescued_size = static_cast<std::int64_t>(rescued);
    for (std::uint64_t i = 0; i < count; ++i) {
        Change change;
        std::uint64_t offset = 0;
        if (!take(content, at, 8, offset) || !take_block(content, at, change.old_bytes) ||
            !take_block(content, at, change.new_bytes)) {
            return false;
        }
        change.offset = static_cast<std::int64_t>(offset);
        record.changes.push_back(change);
    }
    return at == content.size();
}

void write_undo_file(const std::string& undo, const UndoRecord& record)
{
    // Never over a file of the same name, not even one made a moment ago.
    std::FILE* stream = create_new_file(undo.c_str());
    if (stream == nullptr) {
        fatal_with_detail("Unable to create undo file -> ", undo, reason_text(errno));
    }
    const ByteBlock bytes = encode_undo(record);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || flush_to_disk(stream) != 0) {
        // An undo file cut short would bar the next run and restore nothing.
        discard_undo_file(stream, undo, errno);
    }
    if (std::fclose(stream) != 0 || flush_folder_to_disk(undo.c_str()) != 0) {
        discard_undo_file(nullptr, undo, errno);
    }
}

UndoRecord read_undo_file(const std::string& undo)
{
    std::FILE* stream = open_file(undo.c_str(), "rb");
    if (stream == nullptr) {
        fatal_with_detail("Unable to open undo file -> ", undo, reason_text(errno));
    }
    ByteBlock bytes;
    ByteBlock block(1U << 16);
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), stream);
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<long>(got));
        if (got < block.size()) {
            break;
        }
    }
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    UndoRecord record;
    if (failed || !decode_undo(bytes, record)) {
        fatal("Unable to read undo file, it is damaged -> ", undo);
    }
    return record;
}

}  // namespace tabkit
