#include "descriptor_recovery.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "descriptor_walk.h"
#include "field_inference.h"
#include "record_walk.h"
#include "table_kinds.h"
#include "value_sample.h"

namespace tabkit {

namespace {

constexpr std::size_t SLOT = 32;
// The types that readers of a III/IV or Visual FoxPro table open ("0", the
// null flags, aside); dBASE 7's own are no survivors of such a list.
constexpr const char* READ_TYPES = "CNFLDMBGPYTIVQW";
constexpr std::size_t FIRST_SLOT = 32;
// Fewer records than this, with no value to show the period, could be records
// of a multiple of it whose middle byte is a blank in every one.
constexpr std::int64_t RECORDS_THAT_SHOW_A_PERIOD = 32;

bool name_byte(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 0xA0;
}

// The surviving descriptors' fields, numbered behind the lost ones, at the
// offsets a record of `record_size` bytes gives them: the last ends the record.
std::vector<RecordField> fields_at_end(std::span<const std::uint8_t> head, const LostStart& lost,
                                       std::uint32_t record_size)
{
    std::vector<RecordField> fields;
    std::uint32_t lengths = 0;
    for (std::size_t at = lost.first_slot_at; at < lost.terminator_at; at += SLOT) {
        const FieldInfo slot = head.subspan(at, SLOT);
        RecordField field;
        field.name = std::string(field_name(TableLayout::III_IV, slot).substr(0, 11));
        field.type = field_type(slot);
        field.length = field_length(TableLayout::III_IV, slot);
        field.decimals = field_decimals(TableLayout::III_IV, slot);
        field.flags = slot[18];
        field.displacement = read_le16(slot[12], slot[13]) + 65536U * read_le16(slot[14], slot[15]);
        lengths += field.length;
        fields.push_back(field);
    }
    std::uint32_t offset = record_size - std::min(record_size, lengths);
    for (RecordField& field : fields) {
        field.offset = offset;
        offset += field.length;
    }
    return fields;
}

std::uint32_t lengths_of(const std::vector<RecordField>& fields)
{
    std::uint32_t sum = 0;
    for (const RecordField& field : fields) {
        sum += field.length;
    }
    return sum;
}

bool zeros_or_path(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] < 0x7F) {
        ++at;
    }
    return std::all_of(bytes.begin() + static_cast<long>(at), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

std::uint32_t displacement_of(FieldInfo slot)
{
    return read_le16(slot[12], slot[13]) + 65536U * read_le16(slot[14], slot[15]);
}

// Visual FoxPro's own last descriptor: the null flags of its nullable fields,
// a system field of type 0 whose name begins with "_".
bool null_flags_descriptor(FieldInfo slot)
{
    constexpr std::uint8_t SYSTEM_FIELD = 0x01;
    const std::string_view name = field_name(TableLayout::III_IV, slot);
    return slot.size() >= SLOT && field_type(slot) == '0' && (slot[18] & SYSTEM_FIELD) != 0 && name.size() > 1 &&
           name[0] == '_' && field_length(TableLayout::III_IV, slot) > 0 &&
           std::all_of(name.begin() + 1, name.end(), [](char c) { return name_byte(static_cast<std::uint8_t>(c)); });
}

// A descriptor of a type and length some reader opens, whose offset in bytes
// 12 to 15 and length reach the next one's offset, as FoxPro writes them: its
// name may hold what the stricter test refuses.
bool chained_descriptor(FieldInfo slot, FieldInfo next)
{
    const std::uint32_t at = displacement_of(slot);
    const std::uint32_t length = field_length(TableLayout::III_IV, slot);
    const char type = field_type(slot);
    return at > 0 && length > 0 && at + length == displacement_of(next) && slot[0] > 0x20 &&
           std::strchr(READ_TYPES, type) != nullptr && field_type_fit(0, false, type, length) == TypeFit::fits;
}

// The terminator with written descriptors right before it, the first one behind lost slots.
bool find_survivors(std::span<const std::uint8_t> head, LostStart& lost)
{
    for (std::size_t at = FIRST_SLOT + SLOT; at < head.size(); at += SLOT) {
        if (head[at] != HEADER_TERMINATOR) {
            continue;
        }
        std::size_t last = at - SLOT;  // the last written descriptor, the null flags' aside
        if (null_flags_descriptor(head.subspan(last, SLOT)) && last > FIRST_SLOT) {
            last -= SLOT;
        }
        if (!reads_as_written_descriptor(head.subspan(last, SLOT))) {
            continue;
        }
        std::size_t first = last;
        while (first > FIRST_SLOT && (reads_as_written_descriptor(head.subspan(first - SLOT, SLOT)) ||
                                      chained_descriptor(head.subspan(first - SLOT, SLOT), head.subspan(first, SLOT)))) {
            first -= SLOT;
        }
        if (first == FIRST_SLOT) {
            return false;  // nothing is lost before them: the walk tells what is wrong
        }
        lost.survivors = true;
        lost.lost = static_cast<std::uint16_t>((first - FIRST_SLOT) / SLOT);
        lost.first_slot_at = static_cast<std::uint32_t>(first);
        lost.terminator_at = static_cast<std::uint32_t>(at);
        return true;
    }
    return false;
}

struct Period {
    std::uint32_t header_size = 0;
    bool backlink = false;
    RecordWalk walk;
    ValueScore values;
};

int byte_class(std::uint8_t c)
{
    if (c == ' ' || c == 0x00) {
        return 0;
    }
    if (c >= '0' && c <= '9') {
        return 1;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        return 2;
    }
    return 3;
}

// The bit of each byte's class, as byte_class numbers them: 1 blank, 2 digit, 4 letter, 8 other.
constexpr std::array<std::uint8_t, 256> CLASS_BITS = [] {
    std::array<std::uint8_t, 256> bits{};
    for (unsigned c = 0; c < 256; ++c) {
        const bool blank = c == ' ' || c == 0x00;
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bits[c] = blank ? 1 : digit ? 2 : letter ? 4 : 8;
    }
    return bits;
}();

// Records of `size` bytes read in `phases` turns (record 0, 1, ... of each
// turn) look alike: no byte column holds blanks only in one turn and digits
// only in another, say. Records of a multiple of the size show as turns that
// differ, since each turn holds other fields.
bool turns_alike(TableSource& source, std::uint32_t header_size, std::uint32_t size, std::int64_t records,
                 std::uint32_t phases)
{
    constexpr std::int64_t READ = 4096;
    const std::int64_t rows = std::min(records - records % phases, READ * phases);
    if (rows < 16 * static_cast<std::int64_t>(phases)) {
        return true;  // too few to tell
    }
    std::vector<std::uint8_t> classes(static_cast<std::size_t>(size) * phases, 0);
    // The rows lie one behind the other: read a block of them at a time, and
    // each byte's class looked up, not worked out.
    constexpr std::int64_t BLOCK = std::int64_t{1} << 20;
    const std::int64_t per_block = std::max<std::int64_t>(1, BLOCK / size);
    std::vector<std::uint8_t> block;
    for (std::int64_t r = 0; r < rows; r += per_block) {
        const std::int64_t count = std::min(per_block, rows - r);
        block.resize(static_cast<std::size_t>(count * size));
        if (!read_source(source, header_size + r * static_cast<std::int64_t>(size), block,
                         "Unable to read records from -> ")) {
            return true;
        }
        for (std::int64_t k = 0; k < count; ++k) {
            const std::uint8_t* record = block.data() + k * size;
            std::uint8_t* turn = classes.data() + static_cast<std::size_t>((r + k) % phases) * size;
            for (std::size_t c = 0; c < size; ++c) {
                turn[c] = static_cast<std::uint8_t>(turn[c] | CLASS_BITS[record[c]]);
            }
        }
    }
    for (std::size_t c = 0; c < size; ++c) {
        for (std::size_t a = 0; a < phases; ++a) {
            for (std::size_t b = a + 1; b < phases; ++b) {
                if ((classes[a * size + c] & classes[b * size + c]) == 0) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Records of `size` bytes read in `phases` turns hold, in some byte column,
// a class of byte (blank, digit, letter, other) in far more of one turn's
// records than of another's: turns of a multiple of the size, each holding
// other fields, not records of it. Too few records in a turn tell nothing.
bool turns_differ(TableSource& source, std::uint32_t first, std::uint32_t size, std::int64_t records,
                  std::uint32_t phases)
{
    constexpr std::int64_t PER_TURN = 256;
    constexpr std::int64_t FEWEST = 24;
    const std::int64_t rows = std::min(records - records % phases, PER_TURN * phases);
    if (rows < FEWEST * static_cast<std::int64_t>(phases)) {
        return false;
    }
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(phases) * size * 4, 0);
    std::vector<std::uint8_t> record(size);
    for (std::int64_t r = 0; r < rows; ++r) {
        if (!read_source(source, first + r * static_cast<std::int64_t>(size), record, "Unable to read records from -> ")) {
            return false;
        }
        const std::size_t phase = static_cast<std::size_t>(r % phases);
        for (std::size_t c = 0; c < size; ++c) {
            ++counts[(phase * size + c) * 4 + static_cast<std::size_t>(byte_class(record[c]))];
        }
    }
    const double turn = static_cast<double>(rows / phases);
    for (std::size_t c = 0; c < size; ++c) {
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint32_t least = counts[c * 4 + k];
            std::uint32_t most = least;
            for (std::size_t phase = 1; phase < phases; ++phase) {
                least = std::min(least, counts[(phase * size + c) * 4 + k]);
                most = std::max(most, counts[(phase * size + c) * 4 + k]);
            }
            if (static_cast<double>(most - least) > turn * 0.7) {
                return true;
            }
        }
    }
    return false;
}


bool flag_byte(std::uint8_t c)
{
    return c == ' ' || c == '*';
}

// The file's bytes that the head and the tail block show; the rest unknown.
struct ShownBytes {
    std::span<const std::uint8_t> head;
    std::vector<std::uint8_t> tail;
    std::int64_t tail_at = 0;
};

// The first of the record starts of `size` bytes, ending at `end`, that hold a
// flag from there to the end, as far as the shown bytes tell; -1 where a start
// behind the head holds none, as no lost first sector explains.
std::int64_t first_flagged(const ShownBytes& shown, std::int64_t end, std::uint32_t size)
{
    const auto head_size = static_cast<std::int64_t>(shown.head.size());
    std::int64_t at = end - size;
    while (at >= 0) {
        std::uint8_t c = 0;
        if (at >= shown.tail_at) {
            c = shown.tail[static_cast<std::size_t>(at - shown.tail_at)];
        } else if (at < head_size) {
            c = shown.head[static_cast<std::size_t>(at)];
        } else {
            at -= (at - head_size) / size * size + size;  // to the head, past what is not read
            continue;
        }
        if (!flag_byte(c)) {
            return at >= head_size ? -1 : at + size;
        }
        at -= size;
    }
    return at + size;
}

struct Start {
    std::uint32_t header_size = 0;
    bool backlink = false;
};

// Bytes other than the flag that text and numbers never hold: the binary
// fields of a Visual FoxPro table.
bool binary_values(const ShownBytes& shown, std::int64_t end, std::uint32_t size)
{
    for (std::int64_t at = std::max(shown.tail_at, end - 64 * static_cast<std::int64_t>(size)); at < end; ++at) {
        const std::uint8_t c = shown.tail[static_cast<std::size_t>(at - shown.tail_at)];
        if (c > 0 && c < 0x20 && (end - at) % size != 0) {
            return true;
        }
    }
    return false;
}

// The header sizes a list of whole descriptors gives at record starts before
// the first whole record: 32 + 32 n + 1, or 263 more behind a backlink that
// holds zeros or a path where it shows; its terminator lies in the lost bytes.
std::vector<Start> header_starts(const ShownBytes& shown, std::int64_t first, std::uint32_t size, std::int64_t lost_end)
{
    std::vector<Start> starts;
    for (std::int64_t at = first; at >= static_cast<std::int64_t>(FIRST_SLOT + SLOT + 1); at -= size) {
        for (const bool backlink : {false, true}) {
            constexpr auto slot = static_cast<std::int64_t>(SLOT);
            const std::int64_t list_end = at - 1 - (backlink ? std::int64_t{BACKLINK_SIZE} : 0);  // the terminator
            if (list_end < 2 * slot || (list_end - slot) % slot != 0 || list_end >= lost_end) {
                continue;
            }
            const std::int64_t fields = (list_end - slot) / slot;
            const std::int64_t bytes = std::int64_t{size} - 1;
            // Fields of a byte or two at most on average are no list writers write.
            if (fields > III_IV_MAX_SLOTS || fields * 2 > bytes || fields * 254 < bytes) {
                continue;
            }
            if (backlink) {
                // What shows of it: a path's end and zeros, its last byte a zero.
                const std::int64_t from = std::max(list_end + 1, lost_end);
                if (from < at && (at > static_cast<std::int64_t>(shown.head.size()) ||
                                  shown.head[static_cast<std::size_t>(at - 1)] != 0 ||
                                  !zeros_or_path(shown.head.subspan(static_cast<std::size_t>(from),
                                                                    static_cast<std::size_t>(at - from))))) {
                    continue;
                }
            }
            starts.push_back({static_cast<std::uint32_t>(at), backlink});
        }
    }
    return starts;
}

// How well records of `size` bytes line their values up in columns: the
// share of bytes whose class (blank, digit, letter, other) is their column's
// most common one, over a choice of the records.
double column_agreement(TableSource& source, std::int64_t first, std::uint32_t size, std::int64_t records)
{
    constexpr std::int64_t ROWS = 512;
    const std::int64_t rows = std::min(records, ROWS);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(size) * 4, 0);
    std::vector<std::uint8_t> record(size);
    for (std::int64_t k = 0; k < rows; ++k) {
        const std::int64_t r = rows == records ? k : k * (records - 1) / std::max<std::int64_t>(1, rows - 1);
        if (!read_source(source, first + r * static_cast<std::int64_t>(size), record, "Unable to read records from -> ")) {
            return 0;
        }
        for (std::size_t c = 0; c < size; ++c) {
            ++counts[c * 4 + static_cast<std::size_t>(byte_class(record[c]))];
        }
    }
    std::uint64_t agree = 0;
    for (std::size_t c = 0; c < size; ++c) {
        const auto column = counts.begin() + static_cast<long>(c * 4);
        agree += *std::max_element(column, column + 4);
    }
    return static_cast<double>(agree) / static_cast<double>(static_cast<std::uint64_t>(rows) * size);
}

// The number of fields the values of records of `size` bytes part into.
std::int64_t told_fields_at(TableSource& source, std::int64_t first, std::uint32_t size, std::int64_t records)
{
    constexpr std::int64_t ROWS = 1000;
    SpanColumns columns;
    columns.width = size - 1;
    std::vector<std::uint8_t> record(size);
    const std::int64_t rows = std::min(records, ROWS);
    for (std::int64_t k = 0; k < rows; ++k) {
        const std::int64_t r = rows == records ? k : k * (records - 1) / std::max<std::int64_t>(1, rows - 1);
        if (!read_source(source, first + r * static_cast<std::int64_t>(size), record, "Unable to read records from -> ")) {
            return 0;
        }
        columns.bytes.insert(columns.bytes.end(), record.begin() + 1, record.end());
        ++columns.rows;
    }
    return static_cast<std::int64_t>(told_field_count(columns));
}

std::int64_t fields_of(const Start& start)
{
    const std::int64_t list = start.header_size - 1 - (start.backlink ? std::int64_t{BACKLINK_SIZE} : 0);
    return (list - static_cast<std::int64_t>(FIRST_SLOT)) / static_cast<std::int64_t>(SLOT);
}

struct Layout {
    std::uint32_t size = 0;
    std::int64_t first = 0;
    Start start;
    std::int64_t distance = 0;  // between the header's field count and the columns the values show
};

using Passing = std::vector<std::pair<std::uint32_t, std::int64_t>>;  // size, first whole record

// The sizes whose flags run back from `end` to the lost bytes.
Passing passing_sizes(const ShownBytes& shown, std::int64_t end, std::int64_t zeros)
{
    Passing passing;
    const std::int64_t most = std::min<std::int64_t>(MAX_RECORD_SIZE, (end - static_cast<std::int64_t>(FIRST_SLOT + SLOT + 1)) / 2);
    for (std::uint32_t size = 2; size <= most; ++size) {
        const std::int64_t first = first_flagged(shown, end, size);
        if (first >= 0 && first <= static_cast<std::int64_t>(shown.head.size()) && (end - first) / size >= 2) {
            passing.emplace_back(size, first);
        }
    }
    // The records' own size keeps flags at every start back to the lost
    // bytes, and so do its multiples; another size's run of flags breaks
    // amid the records. A zeroed start shows where the lost bytes end.
    std::int64_t reach = end;
    for (const auto& [size, first] : passing) {
        reach = std::min(reach, first);
    }
    std::erase_if(passing, [&](const std::pair<std::uint32_t, std::int64_t>& p) {
        const std::int64_t before = p.second - p.first;  // the last start with no flag
        return p.second > reach + p.first || before >= zeros;
    });
    return passing;
}

constexpr std::uint32_t MOST_TURNS = 4;  // multiples of a size whose turns are compared

// The finest size whose multiples' turns look alike and whose records'
// start leaves a header of whole descriptors, with every header size it
// leaves; none when a read fails.
std::vector<Layout> finest_layouts(TableSource& source, const ShownBytes& shown, const Passing& passing,
                                   std::int64_t end, std::int64_t zeros)
{
    std::vector<Layout> layouts;
    for (const auto& [size, first] : passing) {
        const std::int64_t records = (end - first) / size;
        std::vector<Start> starts = header_starts(shown, first, size, zeros);
        if (starts.empty()) {
            continue;  // flags that blanks at one place in every record keep
        }
        bool alike = true;
        for (const auto& [other, _] : passing) {
            if (other > size && other % size == 0 && other / size <= MOST_TURNS) {
                alike = alike && turns_alike(source, static_cast<std::uint32_t>(first), size, records, other / size);
            }
        }
        if (failed(source.problem)) {
            return {};
        }
        if (!alike) {
            continue;  // the records are likelier of a multiple of it
        }
        if (starts.size() > 1) {
            // Binary values tell a Visual FoxPro table, its backlink; text and numbers none.
            const bool binary = binary_values(shown, end, size);
            if (std::any_of(starts.begin(), starts.end(), [&](const Start& s) { return s.backlink == binary; })) {
                std::erase_if(starts, [&](const Start& s) { return s.backlink != binary; });
            }
        }
        const std::int64_t told = told_fields_at(source, first, size, records);
        for (const Start& start : starts) {
            layouts.push_back({size, first, start, std::abs(fields_of(start) - told)});
        }
        break;
    }
    return layouts;
}

// Of the header sizes, the one holding as many fields as the values part
// into, nearest; none when two are as near.
const Layout* nearest_layout(const std::vector<Layout>& layouts)
{
    const Layout* chosen = &layouts.front();
    for (const Layout& layout : layouts) {
        chosen = layout.distance < chosen->distance ? &layout : chosen;
    }
    for (const Layout& layout : layouts) {
        if (&layout != chosen && layout.distance == chosen->distance) {
            return nullptr;
        }
    }
    return chosen;
}

// Why a multiple of the chosen size may be the records' size as well
// (empty when none may): its turns hold other shares of blanks, digits
// and letters, since blanks at every multiple of a fraction of the
// records' size keep flags at that fraction's starts.
std::string multiple_alike(TableSource& source, const Passing& passing, const Layout& chosen, std::int64_t end)
{
    constexpr std::uint32_t MOST_TURNS_TOLD = 64;
    const std::uint32_t size = chosen.size;
    const std::int64_t first = chosen.first;
    const std::int64_t records = (end - first) / size;
    for (const auto& [other, other_first] : passing) {
        if (other % size != 0 || other / size < 2 || other / size > MOST_TURNS_TOLD) {
            continue;
        }
        const auto phases = other / size;
        const bool unlike = turns_differ(source, static_cast<std::uint32_t>(first), size, records, phases) ||
                            (phases > MOST_TURNS &&
                             !turns_alike(source, static_cast<std::uint32_t>(first), size, records, phases));
        if (failed(source.problem)) {
            return {};
        }
        if (unlike) {
            return "the records' flags line up at record sizes " + std::to_string(size) + " and " +
                   std::to_string(other) + " alike";
        }
    }
    return {};
}

// Why a size that is no multiple of the chosen one may be the records'
// size instead (empty when none may). Such a size keeps flags by blanks
// at every multiple of a fraction of the records' size, its columns then
// mixing bytes of several fields: one whose columns agree as well may.
std::string other_size_alike(TableSource& source, const Passing& passing, const Layout& chosen, std::int64_t end)
{
    constexpr std::size_t MOST_COMPARED = 256;
    const std::uint32_t size = chosen.size;
    const double agreement = column_agreement(source, chosen.first, size, (end - chosen.first) / size);
    std::size_t compared = 0;
    for (const auto& [other, other_first] : passing) {
        if (other == size || (other > size && other % size == 0) || (other < size && size % other == 0)) {
            continue;
        }
        if (++compared > MOST_COMPARED) {
            break;
        }
        if (column_agreement(source, other_first, other, (end - other_first) / other) >= agreement) {
            return "the records' flags line up at record sizes " + std::to_string(size) + " and " +
                   std::to_string(other) + " alike, and their values in columns alike";
        }
    }
    return {};
}

void take_layout(const Layout& chosen, const RecordWalk& walk, LostStart& lost)
{
    const Start& start = chosen.start;
    lost.by_records = true;
    lost.found = true;
    lost.header_size = start.header_size;
    lost.backlink = start.backlink;
    lost.terminator_at = start.header_size - 1 - (start.backlink ? BACKLINK_SIZE : 0);
    lost.first_slot_at = lost.terminator_at;
    lost.lost = static_cast<std::uint16_t>((lost.terminator_at - FIRST_SLOT) / SLOT);
    lost.record_size = chosen.size;
    lost.first_whole = (chosen.first - start.header_size) / chosen.size;
    lost.records = lost.first_whole + walk.records;
    lost.lost_bytes = chosen.size - 1;
}

// The sizes and the start that records ending at `end` tell, the lost
// bytes ending at `zeros`.
void find_by_records_to(TableSource& source, const ShownBytes& shown, std::int64_t end, std::int64_t zeros,
                        LostStart& lost)
{
    lost.why.clear();
    const Passing passing = passing_sizes(shown, end, zeros);
    if (passing.empty()) {
        lost.why = "the records show no period of flags";
        return;
    }
    const std::vector<Layout> layouts = finest_layouts(source, shown, passing, end, zeros);
    if (failed(source.problem)) {
        return;
    }
    if (layouts.empty()) {
        lost.why = "the records begin where no list of whole field entries ends";
        return;
    }
    const Layout* chosen = nearest_layout(layouts);
    if (chosen == nullptr) {
        lost.why = "the records' start leaves more than one header size, and the values tell none of their "
                   "field counts";
        return;
    }
    std::string why = multiple_alike(source, passing, *chosen, end);
    if (failed(source.problem)) {
        return;
    }
    if (why.empty()) {
        why = other_size_alike(source, passing, *chosen, end);
    }
    if (!why.empty()) {
        lost.why = why;
        return;
    }
    if (failed(source.problem)) {
        return;
    }
    const RecordWalk walk = walk_records(source, static_cast<std::uint32_t>(chosen->first), chosen->size, true);
    if (failed(source.problem) || !lines_up(walk) || walk.tail == RecordTail::partial) {
        lost.why = "the records do not line up to the end";
        return;
    }
    take_layout(*chosen, walk, lost);
}

// Nothing of the list survives: the records' period and their end tell the rest.
void find_by_records(TableSource& source, std::span<const std::uint8_t> head, LostStart& lost)
{
    constexpr std::int64_t TAIL_READ = 65536;
    if (head.size() < FIRST_SLOT + SLOT || reads_as_written_descriptor(head.subspan(FIRST_SLOT, SLOT)) ||
        source.size < static_cast<std::int64_t>(FIRST_SLOT + SLOT + 1 + 4)) {
        return;  // a first descriptor that survives is not a list lost whole
    }
    ShownBytes shown;
    shown.head = head;
    shown.tail_at = std::max<std::int64_t>(0, source.size - TAIL_READ);
    shown.tail.resize(static_cast<std::size_t>(source.size - shown.tail_at));
    if (!read_source(source, shown.tail_at, shown.tail, "Unable to read records from -> ")) {
        return;
    }
    // The lost bytes: a zeroed start shows where they end. Random bytes do
    // not, and a header size guessed past their end would overwrite records.
    std::int64_t zeros = 0;
    while (zeros < static_cast<std::int64_t>(head.size()) && head[static_cast<std::size_t>(zeros)] == 0) {
        ++zeros;
    }
    if (zeros < static_cast<std::int64_t>(FIRST_SLOT + SLOT)) {
        return;
    }
    // The records end at a marker among the file's last bytes (the first of
    // them: writers leave a second marker or a line end behind it), else at its end.
    constexpr std::int64_t MARKER_NEAR_END = 8;
    std::vector<std::int64_t> ends;
    for (std::int64_t at = std::max(shown.tail_at, source.size - MARKER_NEAR_END); at < source.size; ++at) {
        if (shown.tail[static_cast<std::size_t>(at - shown.tail_at)] == EOF_MARKER) {
            ends.push_back(at);
            break;
        }
    }
    ends.push_back(source.size);
    for (const std::int64_t end : ends) {
        find_by_records_to(source, shown, end, zeros, lost);
        if (lost.found || failed(source.problem)) {
            return;
        }
    }
}

// Offsets that add up from one survivor to the next tell the record's
// size: the last one's offset and length, or its offset where writers
// store where a field ends.
struct OffsetChain {
    bool chained = false;
    std::uint32_t end = 0;          // the last survivor's offset
    std::uint32_t last_length = 0;  // and its length
};

OffsetChain offset_chain(const std::vector<RecordField>& unplaced)
{
    OffsetChain chain;
    chain.chained = unplaced.size() >= 2;
    for (std::size_t k = 0; k + 1 < unplaced.size() && chain.chained; ++k) {
        chain.chained = unplaced[k].displacement > 0 &&
                        unplaced[k].displacement + unplaced[k].length == unplaced[k + 1].displacement;
    }
    if (chain.chained) {
        chain.end = unplaced.back().displacement;
        chain.last_length = unplaced.back().length;
    }
    return chain;
}

bool chain_allows(const OffsetChain& chain, std::uint32_t size)
{
    return !chain.chained || size == chain.end || size == chain.end + chain.last_length;
}

// The record sizes, from `least` up, at which the records after a header
// with or without a backlink line up with values that agree.
void add_periods(TableSource& source, std::span<const std::uint8_t> head, const LostStart& lost, std::uint32_t least,
                 const OffsetChain& chain, bool backlink, std::vector<Period>& periods)
{
    const std::uint32_t header_size = lost.terminator_at + 1 + (backlink ? BACKLINK_SIZE : 0);
    if (header_size >= source.size || failed(source.problem)) {
        return;
    }
    if (backlink && (header_size > head.size() ||
                     !zeros_or_path(head.subspan(lost.terminator_at + 1, BACKLINK_SIZE)))) {
        return;
    }
    // Whole records to the end, or to an end-of-file marker there.
    std::uint8_t last = 0;
    read_source(source, source.size - 1, std::span<std::uint8_t>(&last, 1), "Unable to read records from -> ");
    const std::int64_t span = source.size - header_size;
    std::vector<std::uint32_t> lined_up;  // sizes whose every record start holds a flag, none a marker
    for (std::uint32_t size = std::max<std::uint32_t>(least, 2); size <= MAX_RECORD_SIZE && size <= span; ++size) {
        const bool whole = span % size == 0 || (last == EOF_MARKER && (span - 1) % size == 0);
        if (!whole || !chain_allows(chain, size) || failed(source.problem)) {
            continue;
        }
        Period period;
        period.header_size = header_size;
        period.backlink = backlink;
        // The starts of records of a multiple of such a size are some of its
        // own: they line up too, and the file need not be read again.
        if (std::any_of(lined_up.begin(), lined_up.end(), [&](std::uint32_t s) { return size % s == 0; })) {
            period.walk = walk_of_multiple(source.size, header_size, size, last);
        } else {
            period.walk = walk_records(source, header_size, size, true);
            if (lines_up(period.walk) && period.walk.records == period.walk.by_size) {
                lined_up.push_back(size);
            }
        }
        if (!lines_up(period.walk) || period.walk.tail == RecordTail::partial || period.walk.records < 2) {
            continue;
        }
        period.values = sample_values(source, header_size, size, period.walk.records,
                                      fields_at_end(head, lost, size));
        if (values_agree(period.values)) {
            periods.push_back(period);
        }
    }
}

// Why another period than the finest may be the records' (empty when
// none may, or when a read fails).
std::string rival_period(TableSource& source, const std::vector<Period>& periods)
{
    const Period& finest = periods.front();
    for (const Period& other : periods) {
        const bool multiple = other.header_size == finest.header_size &&
                              other.walk.record_size % finest.walk.record_size == 0;
        // A multiple of it whose parts do not look alike is as likely the records' size.
        const bool alike = !multiple || &other == &finest ||
                           turns_alike(source, finest.header_size, finest.walk.record_size, finest.walk.records,
                                       other.walk.record_size / finest.walk.record_size);
        if (failed(source.problem)) {
            return {};
        }
        if (!multiple || !alike) {
            return "the records line up at record sizes " + std::to_string(finest.walk.record_size) + " and " +
                   std::to_string(other.walk.record_size) + " alike";
        }
    }
    return {};
}

}  // namespace

bool reads_as_written_descriptor(FieldInfo slot)
{
    if (slot.size() < SLOT || !looks_like_descriptor(slot)) {
        return false;
    }
    const std::uint8_t first = slot[0];
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || first >= 0xA0)) {
        return false;
    }
    for (std::size_t k = 1; k < 11 && slot[k] != 0; ++k) {
        if (!name_byte(slot[k])) {
            return false;
        }
    }
    const char type = field_type(slot);
    const std::uint32_t length = field_length(TableLayout::III_IV, slot);
    return length > 0 && type != '\0' && std::strchr(READ_TYPES, type) != nullptr &&
           field_type_fit(0, false, type, length) == TypeFit::fits;
}

LostStart find_lost_start(TableSource& source, std::span<const std::uint8_t> head)
{
    LostStart lost;
    if (!find_survivors(head, lost)) {
        find_by_records(source, head, lost);
        return lost;
    }
    const std::vector<RecordField> unplaced = fields_at_end(head, lost, 0);
    const std::uint32_t least = 1 + lengths_of(unplaced) + lost.lost;  // each lost field a byte at least
    const OffsetChain chain = offset_chain(unplaced);
    std::vector<Period> periods;
    for (const bool backlink : {false, true}) {
        add_periods(source, head, lost, least, chain, backlink, periods);
    }
    if (failed(source.problem)) {
        return lost;
    }
    if (periods.empty()) {
        lost.why = "the records line up at no record size that holds the fields left";
        return lost;
    }
    std::string rival = rival_period(source, periods);
    if (failed(source.problem)) {
        return lost;
    }
    if (!rival.empty()) {
        lost.why = std::move(rival);
        return lost;
    }
    const Period& finest = periods.front();
    if (finest.values.shown == 0 && finest.walk.records < RECORDS_THAT_SHOW_A_PERIOD && periods.size() > 1) {
        lost.why = "too few records, and no value of the fields left, to tell their size for certain";
        return lost;
    }
    lost.found = true;
    lost.header_size = finest.header_size;
    lost.backlink = finest.backlink;
    lost.record_size = finest.walk.record_size;
    lost.records = finest.walk.records;
    lost.surviving = fields_at_end(head, lost, lost.record_size);
    lost.lost_bytes = lost.record_size - 1 - lengths_of(lost.surviving);
    return lost;
}

}  // namespace tabkit
