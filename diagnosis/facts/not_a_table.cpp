#include "not_a_table.h"

#include <algorithm>
#include <vector>

#include "flag_scan.h"
#include "table_layout.h"
#include "table_kinds.h"

namespace tabkit {

namespace {

// A file is called no table for want of record starts only where every
// record size a table can have would show at least FEWEST_STARTS records in
// each window looked at: the WINDOW bytes behind the longest header (the
// first records of any table), and the last WINDOW bytes.
constexpr std::size_t WINDOW = std::size_t{1} << 20;
constexpr std::size_t LONGEST_RECORD = MAX_RECORD_SIZE;
constexpr std::int64_t LONGEST_HEADER = 65535 + 263;
constexpr std::size_t FEWEST_STARTS = 8;
constexpr std::size_t MOST_STARTS = 256;
// Record starts counted back from the file's end that show a small table's
// records, where the bytes are no text.
constexpr std::size_t FEWEST_STARTS_BY_END = 3;

bool credible_slot(std::span<const std::uint8_t> slot)
{
    std::size_t at = 0;
    while (at < 11 && ((slot[at] >= 'A' && slot[at] <= 'Z') || (slot[at] >= 'a' && slot[at] <= 'z') ||
                       (slot[at] >= '0' && slot[at] <= '9') || slot[at] == '_')) {
        ++at;
    }
    const bool named = at > 0 && (at == 11 || slot[at] == 0x00);
    return named && is_known_field_type(static_cast<char>(slot[11]));
}

bool is_flag(std::uint8_t byte)
{
    return byte == IN_USE_FLAG || byte == DELETED_FLAG;
}

// Below this size a table of few long records shows no steady pace of record
// starts, whose header may be lost all the same.
constexpr std::int64_t PACE_SHOWN = static_cast<std::int64_t>(WINDOW) + LONGEST_HEADER;

struct Signature {
    std::string_view start;
    std::string_view report;
};

// The first bytes of files that people mistake for tables most often.
constexpr Signature SIGNATURES[] = {
    {"\x89PNG", "Unable to check: not a dBASE table (it is a PNG picture) -> "},
    {"\xFF\xD8\xFF", "Unable to check: not a dBASE table (it is a JPEG picture) -> "},
    {"GIF8", "Unable to check: not a dBASE table (it is a GIF picture) -> "},
    {"%PDF", "Unable to check: not a dBASE table (it is a PDF document) -> "},
    {"PK\x03\x04", "Unable to check: not a dBASE table (it is a ZIP archive) -> "},
    {"\x1F\x8B", "Unable to check: not a dBASE table (it is a gzip archive) -> "},
};

// Lines of printable ASCII and no NUL: every dBASE header holds NULs, and
// records seldom hold line feeds, where a text has one every line.
bool holds_text(std::span<const std::uint8_t> head)
{
    std::size_t printable = 0;
    std::size_t line_feeds = 0;
    for (const std::uint8_t byte : head) {
        if (byte == 0x00) {
            return false;
        }
        line_feeds += byte == '\n' ? 1U : 0U;
        printable += ((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' || byte == '\r') ? 1U : 0U;
    }
    return line_feeds >= std::max<std::size_t>(2, head.size() / 400) && printable * 20 >= head.size() * 19;
}

// Printable bytes and no NUL, with or without lines: the text of one long
// line, or a header overwritten by text.
bool printable_only(std::span<const std::uint8_t> head)
{
    std::size_t printable = 0;
    for (const std::uint8_t byte : head) {
        if (byte == 0x00) {
            return false;
        }
        printable += ((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' || byte == '\r') ? 1U : 0U;
    }
    return printable * 20 >= head.size() * 19;
}

}  // namespace

bool first_descriptor_credible(std::span<const std::uint8_t> head)
{
    // As far as the type byte: a file cut inside its first slot still shows it.
    return (head.size() >= 44 && credible_slot(head.subspan(32, 12))) ||
           (head.size() >= 20 && credible_slot(head.subspan(8, 12)));
}

namespace {

// A blank or "*" at each of the first FEWEST_STARTS starts of some record
// size and offset, and at nearly every start after them: a damaged record or
// two keeps the pace.
bool window_aligns(std::span<const std::uint8_t> window)
{
    std::vector<std::size_t> flags;  // where the blanks and stars are, in order
    for (std::size_t i = 0; i < window.size() && i < LONGEST_RECORD; ++i) {
        if (is_flag(window[i])) {
            flags.push_back(i);
        }
    }
    for (std::size_t size = 2; size <= LONGEST_RECORD && size * FEWEST_STARTS <= window.size(); ++size) {
        for (const std::size_t offset : flags) {
            if (offset >= size) {
                break;
            }
            std::size_t k = 1;
            while (k < FEWEST_STARTS && is_flag(window[offset + k * size])) {
                ++k;  // most offsets end at the first start
            }
            if (k < FEWEST_STARTS) {
                continue;
            }
            const std::size_t starts = std::min(MOST_STARTS, (window.size() - offset) / size);
            std::size_t missing = 0;
            for (; k < starts; ++k) {
                missing += is_flag(window[offset + k * size]) ? 0U : 1U;
            }
            if (missing * 20 <= starts) {
                return true;
            }
        }
    }
    return false;
}

// The last records of a table end the file, or its end-of-file marker does:
// a blank or "*" at each of the last `starts` record starts of some record
// size, counted back from there. A header of any length before them leaves
// the pace alone, where a window that begins at the file's start crosses it.
bool end_aligns(std::span<const std::uint8_t> window, std::size_t starts)
{
    const std::size_t end = window.size();
    const bool marker = end > 0 && window[end - 1] == EOF_MARKER;
    for (std::size_t size = 2; size <= LONGEST_RECORD && size * starts + (marker ? 1U : 0U) <= end; ++size) {
        for (const std::size_t records_end : {end, end - (marker ? 1U : 0U)}) {
            std::size_t k = 1;
            while (k <= starts && is_flag(window[records_end - k * size])) {
                ++k;
            }
            // A run of blanks (a text's, or a field's padding) is no pace: the
            // records hold other bytes too.
            const auto span = window.subspan(records_end - starts * size, starts * size);
            if (k > starts && static_cast<std::size_t>(std::count_if(span.begin(), span.end(), [](std::uint8_t b) {
                                  return !is_flag(b);
                              })) >= starts) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool records_align(TableSource& source)
{
    const std::size_t length = static_cast<std::size_t>(std::min<std::int64_t>(source.size, WINDOW));
    std::vector<std::uint8_t> window(length);
    const std::int64_t first = std::min(LONGEST_HEADER, source.size - static_cast<std::int64_t>(length));
    for (const std::int64_t at : {first, source.size - static_cast<std::int64_t>(length)}) {
        if (!read_source(source, at, window, "Unable to read records from -> ")) {
            return false;
        }
        // Bytes lost to zeros (a crash's unwritten blocks) show no pace, table or not.
        if (std::count(window.begin(), window.end(), std::uint8_t{0}) * 2 >= static_cast<std::ptrdiff_t>(length) ||
            window_aligns(window)) {
            return true;
        }
    }
    // Blanks are a sixth of a text, where other bytes hold one a hundred
    // times as seldom: a text's few records must show more of the pace.
    return end_aligns(window, printable_only(window) ? FEWEST_STARTS : FEWEST_STARTS_BY_END);
}

std::string_view not_a_table(TableSource& source, std::span<const std::uint8_t> head, const TableFacts& facts)
{
    if (facts.file_size == 0) {
        return EMPTY_FILE;
    }
    if (facts.placement.found || first_descriptor_credible(head)) {
        return {};
    }
    for (const Signature& signature : SIGNATURES) {
        if (head.size() >= signature.start.size() &&
            std::equal(signature.start.begin(), signature.start.end(), head.begin(),
                       [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
            return signature.report;
        }
    }
    if (holds_text(head)) {
        return TEXT_FILE;
    }
    // A small table's records may be too few to show their pace, so its
    // version byte vouches for it; a letter of a text vouches for nothing.
    const bool text = printable_only(head);
    const bool version = !text && !head.empty() && is_known_version(head[VERSION_BYTE]);
    if ((facts.file_size >= PACE_SHOWN || !version) && !facts.lost_start.found && !records_align(source)) {
        return text ? TEXT_FILE : NO_TABLE;
    }
    return {};
}

}  // namespace tabkit
