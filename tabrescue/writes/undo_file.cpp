/*
 * Turns an undo record into bytes and back, and carries those bytes to and from the disk. Encoding
 * and decoding mirror each other field by field: a line of text that names the format, numbers
 * with the lowest byte first, and a checksum over everything before it. A write encodes the whole
 * record in memory, puts it on the disk under the partial name and only then renames it; a read
 * loads the whole file and compares the checksum before it takes a field apart. The remaining
 * functions tell what a run cut off left behind from files of another kind, and clear it away.
 */
#include "undo_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "fitted_lines.h"
#include "json_text.h"
#include "platform.h"
#include "report.h"

namespace tabkit {

namespace {

// A line of text first, so that a person who opens the file sees what it is.
constexpr std::string_view MAGIC = "tabrescue undo file 1\n";
constexpr std::string_view MAGIC_WITH_COMPANIONS = "tabrescue undo file 2\n";
constexpr std::string_view MAGIC_WITH_SUMS = "tabrescue undo file 3\n";
// decode_undo skips MAGIC.size() bytes, 22, whichever format it found, so a first line of another
// length would shift every field after it.
static_assert(MAGIC.size() == MAGIC_WITH_COMPANIONS.size() && MAGIC.size() == MAGIC_WITH_SUMS.size());
// What every format's first line begins with.
constexpr std::string_view MAGIC_START = "tabrescue undo file ";

// Lowest byte first, whatever the machine's own order: 258 in a width of 4 becomes 02 01 00 00.
// Bits above the width are dropped without a word, so counts and lengths written in 4 bytes must
// stay below 2^32.
void put(ByteBlock& bytes, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Reads back what put wrote; `at` moves on only when the whole number is there. It must not lie
// past the end when called, since the unsigned subtraction would wrap round to a huge remainder.
bool take(std::span<const std::uint8_t> bytes, std::size_t& at, int width, std::uint64_t& value)
{
    if (bytes.size() - at < static_cast<std::size_t>(width)) {
        return false;
    }
    value = 0;
    // From the highest byte down: 02 01 00 00 goes 0, 0, 1, then 1 * 256 + 2 = 258.
    for (int i = width; i-- > 0;) {
        value = value * 256U + bytes[at + static_cast<std::size_t>(i)];
    }
    at += static_cast<std::size_t>(width);
    return true;
}

// A length in 4 bytes, then that many bytes. The length is held against what is left before
// anything is copied, so a damaged one asks for no memory. After a failure `at` may stand behind
// the length; callers give up then.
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
    // An empty range gives this starting value. Another start or multiplier would make the undo
    // files already written read as damaged.
    std::uint32_t hash = 2166136261U;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 16777619U;
    }
    return hash;
}

// What was written of it goes, and the write's reason is noted.
bool discard_undo_file(std::FILE* stream, const std::string& partial, const std::string& undo, int error,
                       FileProblem& problem)
{
    // Null where the caller's fclose has already run: a stream must not be closed twice. The
    // reason comes in as a value, so that closing and removing cannot overwrite it through errno.
    if (stream != nullptr) {
        std::fclose(stream);
    }
    remove_file(partial.c_str());
    return note_problem(problem, "Unable to write undo file -> ", undo, error);
}

// The first bytes of the file, up to `count`; false where it cannot be read.
bool read_start(const std::string& name, std::size_t count, ByteBlock& bytes)
{
    std::FILE* stream = open_file(name.c_str(), "rb");
    if (stream == nullptr) {
        return false;
    }
    // Room for one byte more than `count`: asked for 0, it still gets a byte from a file that
    // holds one, which is how undo_file_is_empty tells the two apart.
    bytes.resize(count + 1);
    // Shrinks to what came. A short file and a failed read look alike here; ferror tells them
    // apart.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), stream));
    const bool read = std::ferror(stream) == 0;
    std::fclose(stream);
    return read;
}

// The layout that the table and each companion share; take_file_changes must read it in the same
// order. In format 3 the head takes 8 + 8 + 8 + 8 + 4 = 36 bytes, and a change of one byte into
// another 8 + 4 + 1 + 4 + 1 = 18.
void put_file_changes(ByteBlock& bytes, int format, std::int64_t original_size, std::int64_t rescued_size,
                      const FileSums& sums, const std::vector<Change>& changes)
{
    put(bytes, static_cast<std::uint64_t>(original_size), 8);
    put(bytes, static_cast<std::uint64_t>(rescued_size), 8);
    if (format >= 3) {
        put(bytes, sums.before, 8);
        put(bytes, sums.after, 8);
    }
    put(bytes, changes.size(), 4);
    for (const Change& change : changes) {
        put(bytes, static_cast<std::uint64_t>(change.offset), 8);
        put(bytes, change.old_bytes.size(), 4);
        bytes.insert(bytes.end(), change.old_bytes.begin(), change.old_bytes.end());
        put(bytes, change.new_bytes.size(), 4);
        bytes.insert(bytes.end(), change.new_bytes.begin(), change.new_bytes.end());
    }
}

// The mirror of put_file_changes. Changes are added to those in `changes`, so it has to come in
// empty; after a failure the outputs may be half filled.
bool take_file_changes(std::span<const std::uint8_t> content, std::size_t& at, int format, std::int64_t& original_size,
                       std::int64_t& rescued_size, FileSums& sums, std::vector<Change>& changes)
{
    std::uint64_t original = 0;
    std::uint64_t rescued = 0;
    std::uint64_t count = 0;
    if (!take(content, at, 8, original) || !take(content, at, 8, rescued) ||
        (format >= 3 && (!take(content, at, 8, sums.before) || !take(content, at, 8, sums.after))) ||
        !take(content, at, 4, count)) {
        return false;
    }
    // Sizes past what a file offset holds are no rescue's.
    if (original > static_cast<std::uint64_t>(INT64_MAX) || rescued > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    original_size = static_cast<std::int64_t>(original);
    rescued_size = static_cast<std::int64_t>(rescued);
    // No room is set aside by the count: each round needs at least 16 bytes of content, so a count
    // too large fails at the first change that is not there.
    for (std::uint64_t i = 0; i < count; ++i) {
        Change change;
        std::uint64_t offset = 0;
        // The limit of half the range leaves room to add a block's length, below 2^32, to the
        // offset without overflowing.
        if (!take(content, at, 8, offset) || !take_block(content, at, change.old_bytes) ||
            !take_block(content, at, change.new_bytes) || offset > static_cast<std::uint64_t>(INT64_MAX / 2)) {
            return false;
        }
        change.offset = static_cast<std::int64_t>(offset);
        changes.push_back(change);
    }
    return true;
}

}  // namespace

// A format 3 record with a single one-byte change and no companion comes to 22 for the first line,
// 54 for the table's part, 4 for the count of companions and 4 for the checksum: 84 bytes.
ByteBlock encode_undo(const UndoRecord& record)
{
    const std::string_view magic = record.format == 1 ? MAGIC : record.format == 2 ? MAGIC_WITH_COMPANIONS : MAGIC_WITH_SUMS;
    ByteBlock bytes(magic.begin(), magic.end());
    put_file_changes(bytes, record.format, record.original_size, record.rescued_size, record.sums, record.changes);
    if (record.format != 1) {
        // Written even where it is 0, since decode_undo expects the count in every format but the
        // first.
        put(bytes, record.companions.size(), 4);
        for (const CompanionUndo& companion : record.companions) {
            put(bytes, companion.name.size(), 4);
            bytes.insert(bytes.end(), companion.name.begin(), companion.name.end());
            put(bytes, companion.made ? 1 : 0, 1);
            put_file_changes(bytes, record.format, companion.original_size, companion.rescued_size, companion.sums,
                             companion.changes);
        }
    }
    // Taken over all the bytes so far, the first line included, before its own 4 are added.
    put(bytes, checksum(bytes), 4);
    return bytes;
}

// Use `record` only on true: a failure behind the checksum leaves it partly filled.
bool decode_undo(std::span<const std::uint8_t> bytes, UndoRecord& record)
{
    const auto begins = [&](std::string_view magic) {
        // The 4 more are the checksum's, so the body below holds at least the whole first line.
        return bytes.size() >= magic.size() + 4 && std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    const int format = begins(MAGIC) ? 1 : begins(MAGIC_WITH_COMPANIONS) ? 2 : begins(MAGIC_WITH_SUMS) ? 3 : 0;
    if (format == 0) {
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
    // Emptied first, because the changes and companions read are added to what is there.
    record = UndoRecord{};
    record.format = format;
    if (!take_file_changes(content, at, format, record.original_size, record.rescued_size, record.sums,
                           record.changes)) {
        return false;
    }
    std::uint64_t companions = 0;
    if (format != 1 && !take(content, at, 4, companions)) {
        return false;
    }
    for (std::uint64_t i = 0; i < companions; ++i) {
        CompanionUndo companion;
        ByteBlock name;
        std::uint64_t made = 0;
        if (!take_block(content, at, name) || !take(content, at, 1, made) || made > 1 ||
            !take_file_changes(content, at, format, companion.original_size, companion.rescued_size, companion.sums,
                               companion.changes)) {
            return false;
        }
        // A zero byte in the name is copied too; the search below gives its set of characters a
        // length of 3, as the set would otherwise end before the zero byte.
        companion.name.assign(name.begin(), name.end());
        // A name beside the table, never a path: an undo removes what it names.
        if (companion.name.empty() || companion.name == "." || companion.name == ".." ||
            companion.name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
            return false;
        }
        companion.made = made == 1;
        record.companions.push_back(companion);
    }
    // Bytes left between the last field and the checksum make it no undo file, even where the
    // checksum agrees.
    return at == content.size();
}

void write_undo_file(const std::string& undo, const UndoRecord& record)
{
    FileProblem problem;
    if (!write_undo_file_noting(undo, record, problem)) {
        fatal_problem(problem);
    }
}

std::string partial_undo_name(const std::string& undo)
{
    return undo + ".partial";
}

bool write_undo_file_noting(const std::string& undo, const UndoRecord& record, FileProblem& problem)
{
    // Never over a file of the same name, not even one made a moment ago.
    if (file_exists(undo.c_str())) {
        return note_problem(problem, "Unable to create undo file -> ", undo, EEXIST);
    }
    const std::string partial = partial_undo_name(undo);
    // What an earlier run left under this name is for remove_cut_off_undo to clear. A failure here
    // removes nothing, since this call has made nothing yet.
    std::FILE* stream = create_new_file(partial.c_str());
    if (stream == nullptr) {
        return note_problem(problem, "Unable to create undo file -> ", undo, errno);
    }
    const ByteBlock bytes = encode_undo(record);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || flush_to_disk(stream) != 0) {
        // An undo file cut short would bar the next run and restore nothing.
        return discard_undo_file(stream, partial, undo, errno, problem);
    }
    // The stream is gone whatever fclose returns, so null is handed on and only the partial file
    // is removed.
    if (std::fclose(stream) != 0) {
        return discard_undo_file(nullptr, partial, undo, errno, problem);
    }
    // Whole on the disk before it takes its name: the name is never on an undo file cut short.
    if (rename_without_replacing(partial.c_str(), undo.c_str()) != 0) {
        // Only the partial goes: whatever stands under the undo name is not this call's.
        return discard_undo_file(nullptr, partial, undo, errno, problem);
    }
    if (flush_folder_to_disk(undo.c_str()) != 0) {
        // Kept before remove_file can change errno. The rename has been done by now, so the file
        // to remove is the one under its final name.
        const int error = errno;
        remove_file(undo.c_str());
        return note_problem(problem, "Unable to write undo file -> ", undo, error);
    }
    return true;
}

// One that cannot be read does not count as empty, so it is never removed on that ground.
bool undo_file_is_empty(const std::string& undo)
{
    ByteBlock start;
    return read_start(undo, 0, start) && start.empty();
}

bool is_left_partial_undo(const std::string& partial)
{
    ByteBlock start;
    if (!read_start(partial, MAGIC_START.size(), start)) {
        return false;
    }
    // Compares the shorter of the two: a file holding only "tabres" is matched over 6 bytes, a
    // longer one over the 20 of the start, and an empty one over none, which counts as a match.
    const std::size_t common = std::min(start.size(), MAGIC_START.size());
    return std::equal(start.begin(), start.begin() + static_cast<long>(common), MAGIC_START.begin());
}

void refuse_foreign_partial_undo(const std::string& undo)
{
    const std::string partial = partial_undo_name(undo);
    // One that cannot be read is refused as well, since is_left_partial_undo answers false for it.
    if (file_exists(partial.c_str()) && !is_left_partial_undo(partial)) {
        fatal_with_detail("Unable to rescue while a file of that name is there -> ", partial,
                          "it is no part of an undo file; moving it away lets the rescue write one");
    }
}

void remove_cut_off_undo(const std::string& undo)
{
    // An undo file that holds anything stays, and write_undo_file_noting then refuses to write
    // over it.
    if (file_exists(undo.c_str()) && undo_file_is_empty(undo)) {
        if (remove_file(undo.c_str()) != 0) {
            fatal_with_detail("Unable to remove undo file -> ", undo, reason_text(errno));
        }
        std::fputs(fitted_lines("Removed " + utf8_visible(undo) +
                                    ": it held nothing, left by a rescue cut off before it changed a byte",
                                "\t", "\t")
                       .c_str(),
                   stdout);
    }
    const std::string partial = partial_undo_name(undo);
    if (!file_exists(partial.c_str())) {
        return;
    }
    // Asked right before the removal, as the file may have come since an earlier check; a foreign
    // one ends the run here.
    refuse_foreign_partial_undo(undo);
    if (remove_file(partial.c_str()) != 0) {
        fatal_with_detail("Unable to remove undo file -> ", partial, reason_text(errno));
    }
    std::fputs(fitted_lines("Removed " + utf8_visible(partial) +
                                ": a part of an undo file, left by a rescue cut off before it changed a byte",
                            "\t", "\t")
                   .c_str(),
               stdout);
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
        // A short read is the end or an error, told apart below: 70000 bytes come as 65536 and
        // 4464, and a file of exactly 65536 takes a second read that gives 0.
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
