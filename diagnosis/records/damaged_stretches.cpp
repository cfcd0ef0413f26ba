#include "damaged_stretches.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "fitted_lines.h"
#include "formatted_text.h"
#include "flag_scan.h"
#include "table_kinds.h"
#include "record_reading.h"
#include "table_layout.h"
#include "value_check.h"

namespace tabkit {

namespace {

// Records that must fit in a row behind a place for the records to be in step there again.
constexpr std::int64_t IN_STEP_RECORDS = 4;
// Of two places records are in step at, a record apart at most, the one whose
// run of whole records is this long and four times the other's is theirs.
constexpr std::int64_t CLEAR_RUN = 16;
constexpr std::int64_t LONGEST_RUN = 256;
constexpr std::size_t WINDOW = std::size_t{1} << 20;

bool blank(std::uint8_t c)
{
    return c == ' ' || c == 0x00;
}

// The table's bytes, read a window at a time.
struct Window {
    TableSource& source;
    std::int64_t end;  // the bytes the records may take
    std::int64_t start = -1;
    std::vector<std::uint8_t> bytes;
    // Bytes the search found all zeros, from..to: a sparse table's hole is
    // read once, not again to tell the stretch a block of zeros.
    std::int64_t zeros_from = -1;
    std::int64_t zeros_to = -1;
};

// The `size` bytes at `at`, all inside the window's end; empty where a read failed.
std::span<const std::uint8_t> bytes_at(Window& window, std::int64_t at, std::size_t size)
{
    const auto have = static_cast<std::int64_t>(window.bytes.size());
    if (window.start < 0 || at < window.start || at + static_cast<std::int64_t>(size) > window.start + have) {
        const std::int64_t wanted = std::min<std::int64_t>(window.end - at, static_cast<std::int64_t>(std::max(WINDOW, size)));
        window.bytes.resize(static_cast<std::size_t>(wanted));
        window.start = at;
        if (!read_source(window.source, at, window.bytes, "Unable to read records from -> ")) {
            window.bytes.clear();
            window.start = -1;
            return {};
        }
    }
    return std::span<const std::uint8_t>(window.bytes).subspan(static_cast<std::size_t>(at - window.start), size);
}

struct FieldCounts {
    std::int64_t records = 0;
    std::int64_t values = 0;
    std::int64_t right = 0;
    std::int64_t left = 0;
    std::int64_t nuls = 0;
};

bool flag_byte(std::uint8_t b)
{
    return b == IN_USE_FLAG || b == DELETED_FLAG;
}

bool flagged(std::span<const std::uint8_t> record)
{
    return flag_byte(record[0]);
}

// Counts each field's values in records read from `offsets`.
std::vector<FieldCounts> count_values(Window& window, const std::vector<std::int64_t>& offsets,
                                      std::uint32_t record_size, const std::vector<RecordField>& fields)
{
    std::vector<FieldCounts> counts(fields.size());
    for (const std::int64_t at : offsets) {
        const auto record = bytes_at(window, at, record_size);
        if (record.empty() || !flagged(record) || !values_parse(fields, record)) {
            continue;
        }
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const RecordField& field = fields[k];
            if (field.offset + field.length > record.size() || field.length < 2 || !textual_field(field)) {
                continue;
            }
            const auto value = record.subspan(field.offset, field.length);
            ++counts[k].records;
            counts[k].nuls += std::find(value.begin(), value.end(), 0x00) != value.end() ? 1 : 0;
            if (std::all_of(value.begin(), value.end(), blank)) {
                continue;
            }
            ++counts[k].values;
            counts[k].right += blank(value.back()) ? 0 : 1;
            counts[k].left += blank(value.front()) ? 0 : 1;
        }
    }
    return counts;
}

// Enough values, and all but a few of them so; a damaged record or two among them do not count.
bool most(std::int64_t part, std::int64_t whole)
{
    return whole >= 8 && part * 50 >= whole * 49;
}

// Enough values, and so many not so that the rule is no writer's.
bool contradicted(std::int64_t part, std::int64_t whole)
{
    return whole >= 8 && part * 10 < whole * 9;
}

// The rules one end's records show.
int rules_shown(const std::vector<FieldCounts>& counts)
{
    int shown = 0;
    for (const FieldCounts& c : counts) {
        shown += (most(c.right, c.values) ? 1 : 0) + (most(c.left, c.values) ? 1 : 0) +
                 (most(c.records - c.nuls, c.records) ? 1 : 0);
    }
    return shown;
}

// A rule holds where one end's records show it and the other end's records
// do not show otherwise. Behind an end-of-file marker the last records are
// whole, and either end may be trusted alone; without one, a cut may have
// left part of a record there, and the last records, read back from the end,
// are then out of step, as the first ones are behind bytes inserted among
// them: the end whose records show more rules goes first.
bool rule(std::int64_t first_part, std::int64_t first_whole, std::int64_t other_part, std::int64_t other_whole,
          bool either)
{
    return most(first_part, first_whole) ||
           (most(other_part, other_whole) && (either || !contradicted(first_part, first_whole)));
}

Alignment adopt(const std::vector<FieldCounts>& head, const std::vector<FieldCounts>& tail,
                const std::vector<RecordField>& fields, bool marker)
{
    const bool tail_first = !marker && rules_shown(tail) > rules_shown(head);
    const std::vector<FieldCounts>& one = tail_first ? tail : head;
    const std::vector<FieldCounts>& other = tail_first ? head : tail;
    const std::size_t n = head.size();
    Alignment alignment{std::vector<char>(n), std::vector<char>(n), std::vector<char>(n), std::vector<char>(n),
                        std::vector<char>(n)};
    for (std::size_t k = 0; k < n; ++k) {
        const FieldCounts& h = one[k];
        const FieldCounts& t = other[k];
        alignment.right[k] = rule(h.right, h.values, t.right, t.values, marker) ? 1 : 0;
        // Numbers are aligned to the right; they reach the left edge only where
        // they are wide, as a count that grows does towards the end: one end
        // alone does not make that a rule.
        const bool number = fields[k].type == 'N' || fields[k].type == 'F';
        alignment.left[k] = rule(h.left, h.values, t.left, t.values, marker && !number) ? 1 : 0;
        alignment.never_nul[k] = rule(h.records - h.nuls, h.records, t.records - t.nuls, t.records, marker) ? 1 : 0;
        // Writers that pad with NULs do so in many records, damage in a few.
        alignment.nul_seen[k] = (h.records >= 8 && h.nuls * 4 >= h.records) || (t.records >= 8 && t.nuls * 4 >= t.records)
                                    ? 1
                                    : 0;
        // A number that both ends' records always hold: a reading shifted into
        // the blanks of text leaves it blank.
        alignment.filled[k] = number && h.records == h.values && t.records == t.values && most(h.values, h.records) &&
                                      most(t.values, t.records)
                                  ? 1
                                  : 0;
    }
    alignment.nul_pads = std::any_of(alignment.nul_seen.begin(), alignment.nul_seen.end(), [](char c) { return c != 0; });
    return alignment;
}

// Learnt from the first records, read from the header on, and from the last
// ones, read back from the end: damage in between puts neither out of step.
Alignment learn_alignment(Window& window, std::uint32_t header_size, std::uint32_t record_size,
                          const std::vector<RecordField>& fields, bool marker)
{
    constexpr std::int64_t LEARNT_FROM = 64;
    const std::int64_t records = (window.end - header_size) / record_size;
    std::vector<std::int64_t> first;
    std::vector<std::int64_t> last;
    for (std::int64_t r = 0; r < std::min(records, LEARNT_FROM); ++r) {
        first.push_back(header_size + r * static_cast<std::int64_t>(record_size));
        last.push_back(window.end - (r + 1) * static_cast<std::int64_t>(record_size));
    }
    return adopt(count_values(window, first, record_size, fields), count_values(window, last, record_size, fields),
                 fields, marker);
}

struct Reader {
    Window& window;
    std::uint32_t record_size;
    const std::vector<RecordField>& fields;
    Alignment alignment;
    ReadingCheck check;  // the fields' shapes and rules, prepared once per walk
};

Reader reader_of(Window& window, std::uint32_t header_size, std::uint32_t record_size,
                 const std::vector<RecordField>& fields, bool marker)
{
    Alignment alignment = learn_alignment(window, header_size, record_size, fields, marker);
    ReadingCheck check = prepare_reading(fields, alignment, record_size);
    return Reader{window, record_size, fields, std::move(alignment), std::move(check)};
}

Reading reading_at(Reader& reader, std::int64_t at)
{
    if (at + reader.record_size > reader.window.end) {
        return Reading::broken;
    }
    const auto record = bytes_at(reader.window, at, reader.record_size);
    return quick_reading(reader.check, reader.fields, reader.alignment, record);
}

// A whole record at `at`: its flag, its values, their alignment.
bool whole_at(Reader& reader, std::int64_t at)
{
    return reading_at(reader, at) == Reading::whole;
}

// Records fit in a row from `at` on: fewer left than that show no step for certain.
bool in_step_at(Reader& reader, std::int64_t at)
{
    const std::int64_t needed = IN_STEP_RECORDS;
    if ((reader.window.end - at) / reader.record_size < needed) {
        return false;
    }
    for (std::int64_t k = 0; k < needed; ++k) {
        if (!whole_at(reader, at + k * static_cast<std::int64_t>(reader.record_size))) {
            return false;
        }
    }
    return true;
}

// Whether records read whole at a step other than the one `at` is on,
// somewhere from `from` to `to`: where bytes were inserted or lost, the
// records behind them read whole there.
bool other_step_between(Reader& reader, std::int64_t at, std::int64_t from, std::int64_t to, bool odd_too)
{
    const auto size = static_cast<std::int64_t>(reader.record_size);
    const std::int64_t last = std::min(to, reader.window.end - IN_STEP_RECORDS * size);
    for (std::int64_t other = from; other <= last; ++other) {
        if ((other - at) % size == 0) {
            continue;
        }
        const auto flags = bytes_at(reader.window, other, static_cast<std::size_t>((IN_STEP_RECORDS - 1) * size + 1));
        bool all = !flags.empty();
        for (std::int64_t r = 0; r < IN_STEP_RECORDS && all; ++r) {
            all = flag_byte(flags[static_cast<std::size_t>(r * size)]);
        }
        for (std::int64_t r = 0; r < IN_STEP_RECORDS && all && odd_too; ++r) {
            all = reading_at(reader, other + r * size) != Reading::broken;
        }
        if (all && (odd_too || in_step_at(reader, other))) {
            return true;
        }
    }
    return false;
}

// The records from `at` on that read odd (or whole among them), up to where
// records read whole again at the same step, or to the end, or to a broken
// one: the table's own values that the rules learnt from its first and last
// records do not fit, unless records read whole at another step among them
// (bytes inserted or lost); where damage follows them, unless they read odd
// or whole at another step. 0 where they are not.
std::int64_t odd_records_at(Reader& reader, std::int64_t at, std::int64_t header_size, bool behind_whole)
{
    const auto size = static_cast<std::int64_t>(reader.record_size);
    std::int64_t count = 0;
    bool broken = false;
    while (true) {
        const std::int64_t next = at + count * size;
        if (count > 0 && ((next == reader.window.end && behind_whole) || in_step_at(reader, next))) {
            break;
        }
        if (count == LONGEST_RUN || next >= reader.window.end) {
            return 0;
        }
        if (reading_at(reader, next) == Reading::broken) {
            if (!behind_whole || count == 0) {
                return 0;
            }
            // The last of them may hold the damage's start: it goes with the
            // stretch, as a whole record before one does.
            broken = true;
            --count;
            break;
        }
        ++count;
    }
    const std::int64_t from = std::max(header_size, at - size + 1);
    const bool other = count > 0 && other_step_between(reader, at, from, at + (count + (broken ? 1 : 0)) * size - 1, broken);
    return count == 0 || other ? 0 : count;
}

// The first place from `from` on where records could fit in a row as
// in_step_at asks: each of them begins with a flag. Checking the flags of a
// window's places at once is what keeps the search through bytes that fit no
// record (zeros, letters in every number) from reading each place's values.
// The window's end where there is none.
std::int64_t next_flagged(Reader& reader, std::int64_t from)
{
    constexpr std::int64_t STEP = std::int64_t{1} << 16;
    const auto size = static_cast<std::int64_t>(reader.record_size);
    const std::int64_t last = reader.window.end - IN_STEP_RECORDS * size;  // the last place they fit behind
    for (std::int64_t at = from; at <= last; at += STEP) {
        const std::int64_t count = std::min(STEP, last - at + 1);
        const auto bytes = bytes_at(reader.window, at, static_cast<std::size_t>(count + (IN_STEP_RECORDS - 1) * size));
        if (bytes.empty()) {
            return at;  // in_step_at's own read notes the failure
        }
        // Places that hold zeros only hold no flag: noted, for the stretch's
        // words, and passed at once.
        if (bytes[0] == 0 && std::memcmp(bytes.data(), bytes.data() + 1, static_cast<std::size_t>(count - 1)) == 0) {
            if (reader.window.zeros_to != at) {
                reader.window.zeros_from = at;
            }
            reader.window.zeros_to = at + count;
            continue;
        }
        // The next blank and the next "*" found apart, each by memchr: a block
        // of zeros, as a sparse table holds, goes by at the speed of a read.
        const auto next_of = [&](std::uint8_t flag, std::int64_t from_k) {
            const void* found = std::memchr(bytes.data() + from_k, flag, static_cast<std::size_t>(count - from_k));
            return found == nullptr ? count : static_cast<const std::uint8_t*>(found) - bytes.data();
        };
        std::int64_t blank_at = -1;
        std::int64_t deleted_at = -1;
        for (std::int64_t k = 0; k < count; ++k) {
            blank_at = blank_at < k ? next_of(IN_USE_FLAG, k) : blank_at;
            deleted_at = deleted_at < k ? next_of(DELETED_FLAG, k) : deleted_at;
            k = std::min(blank_at, deleted_at);
            if (k >= count) {
                break;
            }
            bool all = true;
            for (std::int64_t r = 1; r < IN_STEP_RECORDS && all; ++r) {
                all = flag_byte(bytes[static_cast<std::size_t>(k + r * size)]);
            }
            if (all) {
                return at + k;
            }
        }
    }
    return reader.window.end;
}

// Whole records in a row from `at` on, counted up to LONGEST_RUN.
std::int64_t run_at(Reader& reader, std::int64_t at)
{
    std::int64_t run = 0;
    while (run < LONGEST_RUN && whole_at(reader, at + run * static_cast<std::int64_t>(reader.record_size))) {
        ++run;
    }
    return run;
}

// The values of number, date, logical and memo fields that are not blank, in `run` records from `at` on.
std::int64_t typed_values_at(Reader& reader, std::int64_t at, std::int64_t run)
{
    std::int64_t values = 0;
    for (std::int64_t r = 0; r < run; ++r) {
        const auto record = bytes_at(reader.window, at + r * static_cast<std::int64_t>(reader.record_size),
                                     reader.record_size);
        for (const RecordField& field : reader.fields) {
            if (record.empty() || field.offset + field.length > record.size() || !typed_field(field.type)) {
                continue;
            }
            const auto value = record.subspan(field.offset, field.length);
            values += std::all_of(value.begin(), value.end(), blank) ? 0 : 1;
        }
    }
    return values;
}

struct Candidate {
    std::int64_t at;
    std::int64_t run;
    std::int64_t typed_values;
};

// Of far more, by `part`: at least CLEAR_RUN and four times every other's.
template <typename Part>
const Candidate* far_ahead(const std::vector<Candidate>& candidates, Part part)
{
    const Candidate* best = &candidates.front();
    for (const Candidate& c : candidates) {
        best = part(c) > part(*best) ? &c : best;
    }
    for (const Candidate& c : candidates) {
        if (&c != best && (part(*best) < CLEAR_RUN || part(*best) < 4 * part(c))) {
            return nullptr;
        }
    }
    return best;
}

// Where the records are in step again, of places less than a record apart;
// `none` where nothing tells.
std::int64_t clear_candidate(const std::vector<Candidate>& candidates, std::int64_t none, std::uint32_t record_size)
{
    if (candidates.size() == 1) {
        return candidates.front().at;
    }
    // The one whose whole records run up to the end, where the others' run no
    // further: the table ends where its records do.
    const auto to_end = [&](const Candidate& c) {
        return c.run < LONGEST_RUN && c.at + c.run * static_cast<std::int64_t>(record_size) == none;
    };
    if (std::count_if(candidates.begin(), candidates.end(), to_end) == 1) {
        const Candidate& c = *std::find_if(candidates.begin(), candidates.end(), to_end);
        if (std::all_of(candidates.begin(), candidates.end(), [&](const Candidate& x) { return x.run <= c.run; })) {
            return c.at;
        }
    }
    if (const Candidate* c = far_ahead(candidates, [](const Candidate& x) { return x.run; })) {
        return c->at;
    }
    const Candidate* c = far_ahead(candidates, [](const Candidate& x) { return x.typed_values; });
    return c != nullptr && c->run >= CLEAR_RUN ? c->at : none;
}

// Every byte of the `length` bytes at `at` read as zeros.
bool read_zeros(Window& window, std::int64_t at, std::int64_t length)
{
    for (std::int64_t k = 0; k < length; k += static_cast<std::int64_t>(WINDOW)) {
        const auto part = static_cast<std::size_t>(std::min<std::int64_t>(length - k, static_cast<std::int64_t>(WINDOW)));
        const auto bytes = bytes_at(window, at + k, part);
        // All zeros where the first is and each equals the next: memcmp goes
        // through a sparse table's holes far faster than a loop of bytes.
        if (bytes.empty() || bytes[0] != 0 || std::memcmp(bytes.data(), bytes.data() + 1, bytes.size() - 1) != 0) {
            return false;
        }
    }
    return true;
}

bool all_zeros(Window& window, std::int64_t at, std::int64_t length)
{
    const std::int64_t end = at + length;
    if (window.zeros_from < 0 || window.zeros_to <= at || window.zeros_from >= end) {
        return read_zeros(window, at, length);
    }
    const std::int64_t known_from = std::max(at, window.zeros_from);
    const std::int64_t known_to = std::min(end, window.zeros_to);
    return read_zeros(window, at, known_from - at) && read_zeros(window, known_to, end - known_to);
}

// A block of zeros begins at `at`, behind a record whose last byte is none:
// the stretch's first bytes are zeros (a few, as random bytes hardly are).
bool zeros_behind_whole(Window& window, std::int64_t at, std::int64_t length)
{
    const auto before = bytes_at(window, at - 1, 1);
    return !before.empty() && before[0] != 0 && all_zeros(window, at, std::min<std::int64_t>(length, 4));
}

bool ends_in_marker(TableSource& source)
{
    std::uint8_t last = 0;
    read_source(source, source.size - 1, std::span<std::uint8_t>(&last, 1), "Unable to read records from -> ");
    return last == EOF_MARKER;
}

// Records read whole back from the end at another step whose numbers,
// dates, logicals and memo pointers are mostly blank (a quarter as many
// values at most), where the kept records before the tail hold one in every
// record: a reading shifted into the blanks of long text, which lines up at
// any step there, not records moved by bytes lost or inserted.
bool shifted_into_blanks(Reader& reader, const RecordStretches& found, std::int64_t from, std::int64_t records)
{
    const auto size = static_cast<std::int64_t>(reader.record_size);
    if (found.kept.empty() || found.stretches.empty()) {
        return false;
    }
    const KeptRun& last = found.kept.back();
    const std::int64_t tail = found.stretches.back().offset;
    if (last.offset + last.count * size != tail || last.count < records) {
        return false;
    }
    const std::int64_t kept_from = tail - records * size;
    std::int64_t kept_values = 0;
    for (std::int64_t r = 0; r < records; ++r) {
        const std::int64_t values = typed_values_at(reader, kept_from + r * size, 1);
        if (values == 0) {
            return false;
        }
        kept_values += values;
    }
    return typed_values_at(reader, from, records) * 4 <= kept_values;
}

// The walk of find_stretches: where it stands, the records read so far
// (kept or left out), and what it found.
struct StretchWalk {
    Reader& reader;
    std::int64_t header_size;
    std::int64_t size;  // the record size
    std::int64_t at;
    std::int64_t read;
    RecordStretches& found;
};

bool kept_ends_at(const StretchWalk& walk, std::int64_t at)
{
    const std::vector<KeptRun>& kept = walk.found.kept;
    return !kept.empty() && kept.back().offset + kept.back().count * walk.size == at;
}

// The last kept record is kept no more.
void unkeep_last(StretchWalk& walk)
{
    --walk.read;
    --walk.found.kept_records;
    if (--walk.found.kept.back().count == 0) {
        walk.found.kept.pop_back();
    }
}

// `count` records from `walk.at` are kept.
void keep_records(StretchWalk& walk, std::int64_t count)
{
    if (!kept_ends_at(walk, walk.at)) {
        walk.found.kept.push_back({walk.at, 0});
    }
    walk.found.kept.back().count += count;
    walk.found.kept_records += count;
    walk.read += count;
    walk.at += count * walk.size;
}

void leave_out(StretchWalk& walk, std::int64_t from, std::int64_t to, bool at_end)
{
    Stretch stretch;
    stretch.offset = from;
    stretch.length = to - from;
    stretch.first_record = walk.read;
    stretch.records = std::max<std::int64_t>(1, (stretch.length + walk.size / 2) / walk.size);
    stretch.zeros = all_zeros(walk.reader.window, from, stretch.length);
    stretch.at_end = at_end;
    walk.read += stretch.records;
    walk.found.left_out_records += stretch.records;
    walk.found.stretches.push_back(stretch);
}

// Odd records at `walk.at` that the records around them vouch for are kept:
// true where there were any.
bool keep_odd_records(StretchWalk& walk, bool behind_kept)
{
    const RecordStretches& found = walk.found;
    const std::int64_t at = walk.at;
    const bool behind_stretch =
        !found.stretches.empty() && found.stretches.back().offset + found.stretches.back().length == at;
    if (!behind_kept && !behind_stretch && at != walk.header_size) {
        return false;
    }
    // Whole records before them, or the header, show the step they are on;
    // behind a stretch, the whole ones behind them must.
    const bool behind_whole = at == walk.header_size || (behind_kept && found.kept.back().count >= IN_STEP_RECORDS);
    const std::int64_t odd = odd_records_at(walk.reader, at, static_cast<std::uint32_t>(walk.header_size), behind_whole);
    if (odd <= 0) {
        return false;
    }
    keep_records(walk, odd);
    return true;
}

// The first place behind a record that is not whole at `walk.at` where
// records read in step again; the window's end where they never do.
std::int64_t first_in_step(StretchWalk& walk, bool behind_kept)
{
    Reader& reader = walk.reader;
    const std::int64_t end = reader.window.end;
    // The record before may hold the damage's start unseen (bytes lost or
    // inserted in it): records may come back in step inside it.
    std::int64_t next = behind_kept ? walk.at - walk.size + 1 : walk.at + 1;
    for (; next < end; ++next) {
        next = next_flagged(reader, next);
        if (next >= end || in_step_at(reader, next) || failed(reader.window.source.problem)) {
            break;
        }
    }
    // Fewer records than in_step_at asks are left behind the damage: those
    // that read whole up to the end, at the step the end gives, are theirs;
    // unless records before them read whole at that step too, over what
    // this walk kept (the end's own check weighs those). Not over the kept
    // record before: a few at the end are no surer than it.
    if (next >= end) {
        std::int64_t tail = end;
        while (tail - walk.size >= walk.at && whole_at(reader, tail - walk.size)) {
            tail -= walk.size;
        }
        const bool over_kept = tail - walk.size >= walk.header_size && whole_at(reader, tail - walk.size);
        next = tail < end && !over_kept ? tail : next;
    }
    return next;
}

// Odd records of the table's own at the records' step behind the damage,
// before `next`: the first of them, or -1.
std::int64_t own_odd_records_before(StretchWalk& walk, std::int64_t next)
{
    for (std::int64_t k = 1; k <= LONGEST_RUN; ++k) {
        const std::int64_t own_at = walk.at + k * walk.size;
        if (own_at >= next || own_at >= walk.reader.window.end) {
            break;
        }
        if (reading_at(walk.reader, own_at) != Reading::broken &&
            odd_records_at(walk.reader, own_at, static_cast<std::uint32_t>(walk.header_size), false) > 0) {
            return own_at;
        }
    }
    return -1;
}

// The records' own step within a record or two of `next`, where they read
// in step: records are believed shifted only where they do not; else -1.
std::int64_t own_step_near(StretchWalk& walk, std::int64_t next)
{
    const std::int64_t size = walk.size;
    const std::int64_t ahead = next - walk.at;
    std::int64_t first = walk.at + (ahead >= 0 ? (ahead + size - 1) / size : -((-ahead) / size)) * size;
    for (std::int64_t k = 0; k < 2; ++k, first += size) {
        if (first >= next && first < walk.reader.window.end && in_step_at(walk.reader, first)) {
            return first;
        }
    }
    return -1;
}

// Records in step at two places less than a record apart: the one whose
// records run on far longer is theirs, the other a chance; else the one
// whose numbers, dates, logicals and memo pointers hold far more values
// (a reading shifted into the blanks of text passes with them blank);
// where neither tells, the window's end.
std::int64_t clear_place_from(StretchWalk& walk, std::int64_t next)
{
    Reader& reader = walk.reader;
    const std::int64_t end = reader.window.end;
    std::vector<Candidate> candidates;
    for (std::int64_t other = next; other < next + walk.size && other < end; ++other) {
        if (other == next || in_step_at(reader, other)) {
            const std::int64_t run = run_at(reader, other);
            candidates.push_back({other, run, typed_values_at(reader, other, run)});
        }
    }
    return clear_candidate(candidates, end, static_cast<std::uint32_t>(walk.size));
}

// Where the records are in step again behind a record that is not whole at
// `walk.at`: the window's end where they never are.
std::int64_t next_in_step(StretchWalk& walk, bool behind_kept)
{
    const std::int64_t end = walk.reader.window.end;
    const std::int64_t next = first_in_step(walk, behind_kept);
    if (const std::int64_t own_at = own_odd_records_before(walk, next); own_at >= 0) {
        return own_at;
    }
    if (next >= end) {
        return next;
    }
    const std::int64_t own_place = own_step_near(walk, next);
    // Where no record read whole yet, the header alone tells that step:
    // the places found weigh it as any other, and it is theirs only where
    // they do not tell.
    const RecordStretches& found = walk.found;
    const bool step_shown = !found.kept.empty() || !found.stretches.empty() || walk.at != walk.header_size;
    if (own_place >= 0 && step_shown) {
        return own_place;
    }
    const std::int64_t chosen = clear_place_from(walk, next);
    return chosen >= end && own_place >= 0 ? own_place : chosen;
}

// Back from `next`, records that read whole at the new step as well as at
// the old one: nothing tells which the damage began behind, so none of the
// kept ones they overlap stays kept. Not past the stretch before: what lies
// before it is judged already. True where one was dropped.
bool drop_overlapped(StretchWalk& walk, std::int64_t next, std::int64_t& back)
{
    RecordStretches& found = walk.found;
    const std::int64_t judged =
        found.stretches.empty() ? walk.header_size : found.stretches.back().offset + found.stretches.back().length;
    back = next;
    while (next < walk.reader.window.end && back - walk.size >= judged && !found.kept.empty() &&
           whole_at(walk.reader, back - walk.size)) {
        back -= walk.size;
    }
    bool dropped = false;
    while (!found.kept.empty() && found.kept.back().offset + found.kept.back().count * walk.size > back) {
        walk.at = found.kept.back().offset + (found.kept.back().count - 1) * walk.size;
        unkeep_last(walk);
        dropped = true;
    }
    return dropped;
}

// The stretch from a record that is not whole at `walk.at` to where the
// records are in step again, and on from there.
void leave_out_damage(StretchWalk& walk, bool behind_kept)
{
    Window& window = walk.reader.window;
    const std::int64_t size = walk.size;
    std::int64_t next = next_in_step(walk, behind_kept);
    std::int64_t back = next;
    const bool dropped = drop_overlapped(walk, next, back);
    // The kept record and the first one at the new step overlap: either may
    // be the damaged one, so neither is kept.
    bool after_left_out = false;
    if (dropped && back == next && next < window.end) {
        next += size;
        after_left_out = true;
    }
    // Bytes inserted, lost or overwritten may reach into the whole records
    // next to the stretch where no check sees it, and those are not kept
    // either. Bytes inserted into the record before, or overwritten at its
    // end, leave it reading whole (its last bytes pushed on, random bytes
    // in its text); only zeros show where they begin (a record that ends
    // in no NUL is whole). Bytes lost from it would show as the new step
    // overlapping it. Bytes inserted into the first record at the new step
    // leave it reading whole too, where they are few and near its start.
    // Part of a record at the end is a cut behind whole records; a byte or
    // two there are more likely inserted.
    const std::int64_t length = next - walk.at;
    const std::int64_t over = length % size;
    const bool inserted = over != 0 && over * 2 <= size;
    const bool lost = over != 0 && !inserted;
    const bool cut = next >= window.end && length > 2 && length < size;
    // An end-of-file marker that begins what is left at the end shows where
    // the records ended: the record before it is whole.
    const auto first_byte = bytes_at(window, walk.at, 1);
    const bool marker_behind = next >= window.end && !first_byte.empty() && first_byte[0] == EOF_MARKER;
    bool whole_before = false;
    bool whole_after = false;
    if (!dropped && behind_kept && !cut && !marker_behind && !(lost && next < window.end) &&
        !zeros_behind_whole(window, walk.at, length)) {
        whole_before = true;
        walk.at -= size;
        unkeep_last(walk);
    }
    if (!after_left_out && inserted && next + size <= window.end) {
        whole_after = true;
        next += size;
    }
    leave_out(walk, walk.at, next, next >= window.end);
    walk.found.stretches.back().whole_before = whole_before;
    walk.found.stretches.back().whole_after = whole_after;
    walk.at = next;
}

// A last stretch that ends in part of a record, behind records that read
// whole from the end back: those are in step with the end, and the kept
// records and stretches they overlap go into the last stretch.
void take_in_tail(StretchWalk& walk)
{
    RecordStretches& found = walk.found;
    const std::int64_t end = walk.reader.window.end;
    const std::int64_t size = walk.size;
    if (found.stretches.empty() || !found.stretches.back().at_end || found.stretches.back().length % size == 0) {
        return;
    }
    std::int64_t from = end;
    while (from - size >= walk.header_size && whole_at(walk.reader, from - size)) {
        from -= size;
    }
    // Two records read whole from the end are enough to doubt the kept
    // ones they overlap; more are needed to doubt a partial record. Where
    // their typed values are blank against the kept ones', they are no doubt.
    const std::int64_t from_end = (end - from) / size;
    if (from_end < 2 || shifted_into_blanks(walk.reader, found, from, from_end)) {
        return;
    }
    // Kept records that these overlap are no surer than they: neither stays kept.
    found.end_in_step_too = from_end >= IN_STEP_RECORDS;
    Stretch& tail_stretch = found.stretches.back();
    walk.read -= tail_stretch.records;
    found.left_out_records -= tail_stretch.records;
    while (!found.kept.empty() && found.kept.back().offset + found.kept.back().count * size > from) {
        tail_stretch.offset = found.kept.back().offset + (found.kept.back().count - 1) * size;
        unkeep_last(walk);
    }
    // Stretches that the tail now takes in are part of it.
    const std::int64_t tail_from = tail_stretch.offset;
    while (found.stretches.size() > 1 && found.stretches[found.stretches.size() - 2].offset >= tail_from) {
        const Stretch inside = found.stretches[found.stretches.size() - 2];
        walk.read -= inside.records;
        found.left_out_records -= inside.records;
        found.stretches.erase(found.stretches.end() - 2);
    }
    Stretch& tail = found.stretches.back();
    tail.length = end - tail.offset;
    tail.first_record = walk.read;
    tail.records = std::max<std::int64_t>(1, (tail.length + size / 2) / size);
    tail.zeros = all_zeros(walk.reader.window, tail.offset, tail.length);
    found.left_out_records += tail.records;
}

}  // namespace

namespace {

// The count's records end where the table would end but for the damage: the
// bytes between there and the records' real end went in or out at the one
// stretch out of step. Inserted bytes lie inside the stretch; lost ones are
// taken only where the table ends in its marker (a cut table's count is too
// high) and they come to a few records at most (a count off by more is stale).
void tell_shift(RecordStretches& found, std::int64_t records_end, std::int64_t stated_count)
{
    constexpr std::int64_t FEW_RECORDS = 8;
    const std::int64_t size = found.record_size;
    if (stated_count < 0) {
        return;
    }
    Stretch* shifted = nullptr;
    for (Stretch& s : found.stretches) {
        if (s.length % size == 0) {
            continue;
        }
        if (shifted != nullptr || s.at_end) {
            return;
        }
        shifted = &s;
    }
    // The count is this table's only where whole records lie on both sides
    // of the stretch and outnumber those it takes: a foreign header over the
    // start brings a count of another table.
    if (shifted == nullptr || shifted->first_record == 0 || found.kept_records < found.left_out_records) {
        return;
    }
    const std::int64_t shift = records_end - found.header_size - stated_count * size;
    const std::int64_t over = shifted->length % size;
    const bool agrees = shift > 0 ? shift % size == over && shift <= shifted->length
                                  : shift < 0 && (-shift) % size == size - over && found.marker &&
                                        -shift < (shifted->records + FEW_RECORDS) * size;
    if (agrees) {
        shifted->told_shift = shift;
    }
}

}  // namespace

RecordStretches find_stretches(TableSource& source, std::uint32_t header_size, std::uint32_t record_size,
                               const std::vector<RecordField>& fields, std::int64_t stated_count)
{
    RecordStretches found;
    found.header_size = header_size;
    found.record_size = record_size;
    if (record_size == 0 || header_size >= source.size) {
        return found;
    }
    found.marker = ends_in_marker(source);
    Window window{source, source.size - (found.marker ? 1 : 0), -1, {}};
    Reader reader = reader_of(window, header_size, record_size, fields, found.marker);
    StretchWalk walk{reader, header_size, record_size, header_size, 0, found};
    while (walk.at < window.end && !failed(source.problem)) {
        // Whole records in a row are kept at once.
        std::int64_t whole = 0;
        while (walk.at + whole * walk.size < window.end && whole_at(reader, walk.at + whole * walk.size)) {
            ++whole;
        }
        if (whole > 0) {
            keep_records(walk, whole);
            continue;
        }
        const bool behind_kept = kept_ends_at(walk, walk.at);
        if (!keep_odd_records(walk, behind_kept)) {
            leave_out_damage(walk, behind_kept);
        }
    }
    take_in_tail(walk);
    tell_shift(found, window.end, stated_count);
    return found;
}

bool first_record_whole(TableSource& source, std::uint32_t header_size, std::uint32_t record_size,
                        const std::vector<RecordField>& fields)
{
    if (record_size == 0 || header_size >= source.size) {
        return false;
    }
    const bool marker = ends_in_marker(source);
    Window window{source, source.size - (marker ? 1 : 0), -1, {}};
    Reader reader = reader_of(window, header_size, record_size, fields, marker);
    return whole_at(reader, header_size);
}

std::int64_t out_of_step_inside(const RecordStretches& found)
{
    if (found.kept.empty() || found.kept.front().offset != found.header_size ||
        found.kept_records < found.left_out_records || found.stretches.empty() || found.stretches.front().at_end) {
        return -1;
    }
    const Stretch& first = found.stretches.front();
    for (const KeptRun& run : found.kept) {
        if (run.offset > first.offset && run.count >= IN_STEP_RECORDS) {
            return first.first_record + (first.whole_before ? 1 : 0);
        }
    }
    return -1;
}

std::string stretch_words(const Stretch& stretch, std::uint32_t record_size)
{
    const std::int64_t over = stretch.length % record_size;
    std::string words = stretch.zeros ? "a block of zeros" : "bytes that fit no record";
    if (stretch.at_end && !stretch.zeros) {
        words = "bytes that fit no record, up to the end";
    }
    if (stretch.told_shift != 0) {
        const std::int64_t bytes = stretch.told_shift > 0 ? stretch.told_shift : -stretch.told_shift;
        words.append(": ").append(counted(bytes, "byte", "bytes")).append(stretch.told_shift > 0 ? " inserted" : " lost");
    } else if (over != 0 && !stretch.at_end) {
        const bool inserted = over * 2 <= record_size;
        const std::int64_t bytes = inserted ? over : record_size - over;
        words += ": " + std::to_string(bytes) + (bytes == 1 ? " byte " : " bytes ") + (inserted ? "inserted" : "lost");
    }
    return words;
}

std::vector<std::string> stretch_lines(const RecordStretches& found)
{
    // A long list of stretches says no more than its first ones.
    constexpr std::size_t LISTED = 20;
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < found.stretches.size() && k < LISTED; ++k) {
        const Stretch& s = found.stretches[k];
        std::string line = s.records == 1 ? "record " + grouped(s.first_record + 1)
                                          : "records " + grouped(s.first_record + 1) + " to " +
                                                grouped(s.first_record + s.records);
        line.append(", bytes ").append(grouped(s.offset)).append(" to ").append(grouped(s.offset + s.length - 1));
        line.append(": ").append(stretch_words(s, found.record_size));
        lines.push_back(fitted_lines(line, "\t  ", "\t    "));
    }
    if (found.stretches.size() > LISTED) {
        lines.push_back("\t  and " + grouped(static_cast<std::int64_t>(found.stretches.size() - LISTED)) + " more\n");
    }
    std::string total = "\t  ";
    total.append(grouped(found.kept_records)).append(found.kept_records == 1 ? " record" : " records").append(" whole, ");
    total.append(grouped(found.left_out_records)).append(" left out in ");
    total.append(counted(static_cast<std::int64_t>(found.stretches.size()), "stretch", "stretches")).append("\n");
    lines.push_back(total);
    if (std::any_of(found.stretches.begin(), found.stretches.end(),
                    [](const Stretch& s) { return s.whole_before || s.whole_after; })) {
        lines.push_back(fitted_lines("(a record that reads whole next to damage is left out with it: the damage may "
                                     "reach into it where nothing shows)",
                                     "\t  ", "\t   "));
    }
    return lines;
}

}  // namespace tabkit
