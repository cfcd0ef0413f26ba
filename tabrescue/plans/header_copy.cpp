/*
 * Describes in words what copying a sound table's header over a damaged one would change.
 * header_copy_lines goes through the header from front to back and gives the known intro fields
 * their own lines, then the field list. Differing bytes that no line names are added up in one
 * count, with the places they lie in, and reported last. The comparisons skip positions past the
 * end of the old header, so a short one is not read beyond its bytes.
 */
#include "header_copy.h"

#include <algorithm>
#include <cstdio>

#include "finding_report.h"
#include "visible_text.h"

namespace tabkit {

namespace {

struct Span {
    std::size_t at;
    std::size_t size;
};

// Positions past the end of old do not count as differing. header has no such guard, so it must
// cover the whole span.
bool differs(std::span<const std::uint8_t> old, std::span<const std::uint8_t> header, Span span)
{
    for (std::size_t i = span.at; i < span.at + span.size; ++i) {
        if (i < old.size() && old[i] != header[i]) {
            return true;
        }
    }
    return false;
}

// Bytes that differ in [from, to).
std::size_t differing_bytes(std::span<const std::uint8_t> old, std::span<const std::uint8_t> header, std::size_t from,
                            std::size_t to)
{
    std::size_t count = 0;
    // The end is cut to the shorter of both buffers, so a range past either one counts nothing.
    for (std::size_t i = from; i < std::min({to, old.size(), header.size()}); ++i) {
        count += old[i] != header[i] ? 1U : 0U;
    }
    return count;
}

// Gives texts such as "C 20" or "N 10,2"; decimals of 0 are left out. field_lines also compares
// fields by this text, so whatever is missing from it goes unnoticed there.
std::string field_text(const RecordField& field)
{
    std::string text = visible(std::string(1, field.type));
    text.append(" ").append(std::to_string(field.length));
    if (field.decimals != 0) {
        text.append(",").append(std::to_string(field.decimals));
    }
    return text;
}

std::string names(const std::vector<RecordField>& fields)
{
    if (fields.empty()) {
        return "none";
    }
    std::string text;
    for (const RecordField& field : fields) {
        text.append(text.empty() ? "" : ", ").append(visible(field.name));
    }
    return text;
}

bool same_names(const std::vector<RecordField>& a, const std::vector<RecordField>& b)
{
    // The sizes are compared first because std::equal gets no end for b and would run past a
    // shorter one. The order of the names counts too.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const RecordField& x, const RecordField& y) { return x.name == y.name; });
}

void field_lines(const TableFacts& table, const TableFacts& sound, std::vector<std::string>& lines)
{
    // With different names the fields cannot be paired by position, so both lists are shown whole.
    // Past this point the lists are equally long, which makes the shared index below valid.
    if (!same_names(table.fields, sound.fields)) {
        lines.push_back("fields " + names(table.fields) + " -> " + names(sound.fields));
        return;
    }
    for (std::size_t k = 0; k < sound.fields.size(); ++k) {
        const RecordField& ours = table.fields[k];
        const RecordField& theirs = sound.fields[k];
        if (field_text(ours) != field_text(theirs)) {
            lines.push_back("field " + std::to_string(k + 1) + " " + visible(theirs.name) + " " + field_text(ours) +
                            " -> " + field_text(theirs));
        }
    }
}

}  // namespace

std::vector<std::string> header_copy_lines(const TableFacts& table, std::span<const std::uint8_t> old,
                                           const TableFacts& sound, std::span<const std::uint8_t> header)
{
    std::vector<std::string> lines;
    const TableLayout layout = sound.intro.layout;
    HeaderPrefix old_prefix{};
    HeaderPrefix new_prefix{};
    // An old header shorter than the prefix leaves zeros behind it, so its missing fields print as
    // 0.
    std::copy_n(old.begin(), std::min(old.size(), old_prefix.size()), old_prefix.begin());
    std::copy_n(header.begin(), std::min(header.size(), new_prefix.size()), new_prefix.begin());
    // The old bytes read where the sound table's layout keeps its fields: those are the bytes it overwrites.
    const IntroFields was = read_intro_as(layout, old_prefix);
    const IntroFields now = read_intro_as(layout, new_prefix);
    const bool ii = layout == TableLayout::II;
    const CountField count = record_count_field(layout);

    if (differs(old, header, {VERSION_BYTE, 1})) {
        lines.push_back("version " + byte_in_hex(was.version) + " -> " + byte_in_hex(now.version));
    }
    if (differs(old, header, {ii ? II_MONTH_BYTE : III_IV_YEAR_BYTE, 3})) {
        lines.push_back("date of last update " + date_text(was.date) + " -> " + date_text(now.date));
    }
    // The place and width come from the sound table's layout, since that is the header being
    // written.
    if (differs(old, header, {count.offset, count.width})) {
        lines.push_back("record count " + std::to_string(was.record_count) + " -> " + std::to_string(now.record_count) +
                        ": " +
                        (now.record_count == 0 ? std::string("no record is left")
                                               : counted(now.record_count, "whole record", "whole records") +
                                                     " behind the header"));
    }
    // Both sizes share one line, as in "header size 129 -> 392, record size 15 -> 16"; either may
    // stand alone.
    std::string sizes;
    if (!ii && differs(old, header, {III_IV_HEADER_SIZE_BYTE, 2})) {
        sizes = "header size " + std::to_string(was.header_size) + " -> " + std::to_string(now.header_size);
    }
    if (differs(old, header, {ii ? II_RECORD_SIZE_BYTE : III_IV_RECORD_SIZE_BYTE, 2})) {
        sizes.append(sizes.empty() ? "" : ", ")
            .append("record size " + std::to_string(was.record_size) + " -> " + std::to_string(now.record_size));
    }
    if (!sizes.empty()) {
        lines.push_back(sizes);
    }
    // The bytes before this end have been dealt with above; in the later layouts the rest of the
    // intro starts at byte 12.
    const std::size_t named_end = ii ? II_RECORD_SIZE_BYTE + 2 : III_IV_RECORD_SIZE_BYTE + 2;
    const std::size_t intro_end = intro_size(layout);
    const std::size_t list_end = std::min<std::size_t>(sound.list.end, header.size());
    std::size_t other = differing_bytes(old, header, named_end, intro_end);
    std::string where = other != 0 ? "the first 32 bytes" : "";
    if (!ii && differs(old, header, {III_IV_LANGUAGE_DRIVER_BYTE, 1})) {
        lines.push_back("language driver " + byte_in_hex(old[III_IV_LANGUAGE_DRIVER_BYTE]) + " -> " +
                        byte_in_hex(header[III_IV_LANGUAGE_DRIVER_BYTE]));
        // The driver byte lies inside the range just counted and now has its own line, so it is
        // taken out again. If bytes 14 and 29 differ, the count goes from 2 to 1; if only byte 29
        // does, it drops to 0 and the place is cleared.
        other -= 1;
        where = other != 0 ? where : "";
    }
    const std::size_t in_descriptors = differing_bytes(old, header, intro_end, list_end);
    if (in_descriptors != 0) {
        // The number of lines shows whether field_lines found anything to say. If it did, the
        // descriptor bytes are not counted again as other bytes.
        const std::size_t before = lines.size();
        field_lines(table, sound, lines);
        if (lines.size() == before) {
            // The same fields: the bytes that differ are flags, offsets or padding of the descriptors.
            other += in_descriptors;
            where.append(where.empty() ? "" : " and ").append("the field list");
        }
    }
    // Starts where the sound table's field list ends and runs to the end of the copied header.
    const std::size_t behind = differing_bytes(old, header, list_end, header.size());
    if (behind != 0) {
        other += behind;
        where.append(where.empty() ? "" : " and ").append("behind the header terminator");
    }
    // Two bytes in the intro and five in the descriptors give "7 other bytes, in the first 32
    // bytes and the field list".
    if (other != 0) {
        lines.push_back(counted(static_cast<std::int64_t>(other), "other byte", "other bytes") + ", in " + where);
    }
    return lines;
}

}  // namespace tabkit
