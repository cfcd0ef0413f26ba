/*
 * Packs an undo record into bytes and takes it apart again, and carries those bytes to and from
 * the disk. The layout is a line of text, the table's sizes and changes, in the second format a
 * list of companions, and last a four-byte checksum of all before it. The put and take helpers
 * mirror each other field by field, so a change of layout on one side needs the same on the other.
 * Writing makes a new file, flushes it and then its folder; reading takes in the whole file before
 * any of it is decoded.
 */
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
constexpr std::string_view MAGIC_WITH_COMPANIONS = "tabrescue undo file 2\n";
// decode_undo steps over MAGIC.size() bytes for either format, so the two lines must stay equally
// long.
static_assert(MAGIC.size() == MAGIC_WITH_COMPANIONS.size());

// Appends the low `width` bytes of the value, lowest first, so the file does not depend on the
// machine's byte order: 258 at width 4 becomes 2, 1, 0, 0. The value has to fit the width, as
// higher bytes are dropped.
void put(ByteBlock& bytes, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The reverse of put. With too few bytes left, `at` and `value` stay as they were. `at` must not
// lie past the end, because the subtraction is unsigned and would wrap.
bool take(std::span<const std::uint8_t> bytes, std::size_t& at, int width, std::uint64_t& value)
{
    if (bytes.size() - at < static_cast<std::size_t>(width)) {
        return false;
    }
    value = 0;
    // From the highest byte down: 2, 1, 0, 0 gives 0, 0, 1 and then 1 * 256 + 2 = 258.
    for (int i = width; i-- > 0;) {
        value = value * 256U + bytes[at + static_cast<std::size_t>(i)];
    }
    at += static_cast<std::size_t>(width);
    return true;
}

bool take_block(std::span<const std::uint8_t> bytes, std::size_t& at, ByteBlock& block)
{
    std::uint64_t size = 0;
    // The length comes from the file, so it is held against what is left before anything is
    // copied.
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
        // The product wraps at 32 bits, as FNV-1a requires. Another constant or order here would
        // make existing undo files fail their check.
        hash = (hash ^ byte) * 16777619U;
    }
    return hash;
}

// What was written of it goes, and the write's reason is noted.
bool discard_undo_file(std::FILE* stream, const std::string& undo, int error, FileProblem& problem)
{
    // A null stream means that the caller has closed it already; closing it twice is undefined.
    if (stream != nullptr) {
        std::fclose(stream);
    }
    // After the close, since some systems refuse to remove an open file. `error` was passed by
    // value, so neither call can disturb it.
    remove_file(undo.c_str());
    return note_problem(problem, "Unable to write undo file -> ", undo, error);
}

// Sizes and offsets take 8 bytes, the count and block lengths 4. Overwriting 3 bytes takes 8 + 4 +
// 3 + 4 + 3 = 22. An empty side still writes its length of 0, so each change has the same shape.
void put_file_changes(ByteBlock& bytes, std::int64_t original_size, std::int64_t rescued_size,
                      const std::vector<Change>& changes)
{
    put(bytes, static_cast<std::uint64_t>(original_size), 8);
    put(bytes, static_cast<std::uint64_t>(rescued_size), 8);
    put(bytes, changes.size(), 4);
    for (const Change& change : changes) {
        put(bytes, static_cast<std::uint64_t>(change.offset), 8);
        put(bytes, change.old_bytes.size(), 4);
        bytes.insert(bytes.end(), change.old_bytes.begin(), change.old_bytes.end());
        put(bytes, change.new_bytes.size(), 4);
        bytes.insert(bytes.end(), change.new_bytes.begin(), change.new_bytes.end());
    }
}

// Appends to `changes`, so the caller passes an empty list. On false the outputs may be partly
// filled.
bool take_file_changes(std::span<const std::uint8_t> content, std::size_t& at, std::int64_t& original_size,
                       std::int64_t& rescued_size, std::vector<Change>& changes)
{
    std::uint64_t original = 0;
    std::uint64_t rescued = 0;
    std::uint64_t count = 0;
    if (!take(content, at, 8, original) || !take(content, at, 8, rescued) || !take(content, at, 4, count)) {
        return false;
    }
    original_size = static_cast<std::int64_t>(original);
    rescued_size = static_cast<std::int64_t>(rescued);
    // No room is reserved from `count`: one too large just ends at the first take that runs out of
    // bytes.
    for (std::uint64_t i = 0; i < count; ++i) {
        Change change;
        std::uint64_t offset = 0;
        if (!take(content, at, 8, offset) || !take_block(content, at, change.old_bytes) ||
            !take_block(content, at, change.new_bytes)) {
            return false;
        }
        change.offset = static_cast<std::int64_t>(offset);
        changes.push_back(change);
    }
    return true;
}

}  // namespace

ByteBlock encode_undo(const UndoRecord& record)
{
    const std::string_view magic = record.companions.empty() ? MAGIC : MAGIC_WITH_COMPANIONS;
    ByteBlock bytes(magic.begin(), magic.end());
    put_file_changes(bytes, record.original_size, record.rescued_size, record.changes);
    if (!record.companions.empty()) {
        put(bytes, record.companions.size(), 4);
        for (const CompanionUndo& companion : record.companions) {
            put(bytes, companion.name.size(), 4);
            bytes.insert(bytes.end(), companion.name.begin(), companion.name.end());
            // One byte, 0 or 1; decode_undo refuses any other value.
            put(bytes, companion.made ? 1 : 0, 1);
            put_file_changes(bytes, companion.original_size, companion.rescued_size, companion.changes);
        }
    }
    // The checksum is worked out before put appends, so it covers the magic line and all fields
    // but not itself. An empty record comes to 22 + 8 + 8 + 4 + 4 = 46 bytes.
    put(bytes, checksum(bytes), 4);
    return bytes;
}

// `record` is reset only once the checksum matches, and a later false leaves it half filled: use
// it only after true.
bool decode_undo(std::span<const std::uint8_t> bytes, UndoRecord& record)
{
    // The 4 is room for the checksum, so the body below is at least as long as the magic line.
    const bool first = bytes.size() >= MAGIC.size() + 4 && std::equal(MAGIC.begin(), MAGIC.end(), bytes.begin());
    const bool second = bytes.size() >= MAGIC_WITH_COMPANIONS.size() + 4 &&
                        std::equal(MAGIC_WITH_COMPANIONS.begin(), MAGIC_WITH_COMPANIONS.end(), bytes.begin());
    if (!first && !second) {
        return false;
    }
    const std::size_t body = bytes.size() - 4;
    std::size_t at = body;
    std::uint64_t stored = 0;
    if (!take(bytes, at, 4, stored) || stored != checksum(bytes.first(body))) {
        return false;
    }
    // The fields are read from the body alone, so no take can run into the checksum.
    const auto content = bytes.first(body);
    at = MAGIC.size();
    record = UndoRecord{};
    if (!take_file_changes(content, at, record.original_size, record.rescued_size, record.changes)) {
        return false;
    }
    // Stays 0 for the first format, and the loop below then does nothing.
    std::uint64_t companions = 0;
    if (second && !take(content, at, 4, companions)) {
        return false;
    }
    for (std::uint64_t i = 0; i < companions; ++i) {
        CompanionUndo companion;
        ByteBlock name;
        std::uint64_t made = 0;
        if (!take_block(content, at, name) || !take(content, at, 1, made) || made > 1 ||
            !take_file_changes(content, at, companion.original_size, companion.rescued_size, companion.changes)) {
            return false;
        }
        // The list of refused characters below is given its length, 3, because its last one is a
        // null, which would end a plain literal.
        companion.name.assign(name.begin(), name.end());
        // A name beside the table, never a path: an undo removes what it names.
        if (companion.name.empty() || companion.name == "." || companion.name == ".." ||
            companion.name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
            return false;
        }
        companion.made = made == 1;
        record.companions.push_back(companion);
    }
    // Bytes left over behind the last field mean no valid file, even with a matching checksum.
    return at == content.size();
}

void write_undo_file(const std::string& undo, const UndoRecord& record)
{
    FileProblem problem;
    if (!write_undo_file_noting(undo, record, problem)) {
        fatal_problem(problem);
    }
}

bool write_undo_file_noting(const std::string& undo, const UndoRecord& record, FileProblem& problem)
{
    // Never over a file of the same name, not even one made a moment ago.
    std::FILE* stream = create_new_file(undo.c_str());
    // Nothing is removed here: a file of that name would not be this call's own.
    if (stream == nullptr) {
        return note_problem(problem, "Unable to create undo file -> ", undo, errno);
    }
    const ByteBlock bytes = encode_undo(record);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || flush_to_disk(stream) != 0) {
        // An undo file cut short would bar the next run and restore nothing.
        return discard_undo_file(stream, undo, errno, problem);
    }
    // The stream is gone after fclose even when it fails, hence the null below.
    if (std::fclose(stream) != 0 || flush_folder_to_disk(undo.c_str()) != 0) {
        return discard_undo_file(nullptr, undo, errno, problem);
    }
    return true;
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
        // A short read is the end or an error; ferror tells which, and must be asked before the
        // close.
        if (got < block.size()) {
            break;
        }
    }
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    UndoRecord record;
    if (failed || !decode_undo(bytes, record)) {
        fatal_with_detail("Unable to read undo file, it is damaged -> ", undo, "");
    }
    return record;
}

}  // namespace tabkit
