/*
 * Recovers the field list and record size of a table whose first descriptor slots are unreadable.
 * The search first bounds the surviving slots, then tries the data start with and without a
 * backlink, and under each start every record size that ends the data on a whole record. A size
 * becomes a candidate when the record walk lines up and the values sampled at the surviving
 * fields' places agree with their types. The first candidate wins only if each other one is a
 * multiple of it whose parts look alike; otherwise the result keeps the survivors and a reason.
 * Read failures are held in the source, so they are tested between steps.
 */
#include "descriptor_recovery.h"

#include <algorithm>

#include "descriptor_walk.h"
#include "record_walk.h"
#include "table_kinds.h"
#include "value_sample.h"

namespace tabkit {

namespace {

constexpr std::size_t SLOT = 32;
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
    // Survivors are packed against the record's end: lengths 10 and 8 in a record of 100 bytes get
    // offsets 82 and 92. The min keeps the unsigned subtraction from wrapping when the lengths
    // exceed the record size, as with the size 0 passed when just the lengths are wanted.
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

// Accepts a run of printable ASCII followed by nothing but zeros. Either part may be empty, but a
// printable byte after the first zero fails.
bool zeros_or_path(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] < 0x7F) {
        ++at;
    }
    return std::all_of(bytes.begin() + static_cast<long>(at), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// The terminator with written descriptors right before it, the first one behind lost slots.
bool find_survivors(std::span<const std::uint8_t> head, LostStart& lost)
{
    // Starts one slot past the first, so that a whole slot always lies before the candidate
    // terminator.
    for (std::size_t at = FIRST_SLOT + SLOT; at < head.size(); at += SLOT) {
        // The terminator byte alone proves little among overwritten slots; it counts only with a
        // written descriptor directly before it.
        if (head[at] != HEADER_TERMINATOR || !reads_as_written_descriptor(head.subspan(at - SLOT, SLOT))) {
            continue;
        }
        std::size_t first = at - SLOT;
        while (first > FIRST_SLOT && reads_as_written_descriptor(head.subspan(first - SLOT, SLOT))) {
            first -= SLOT;
        }
        if (first == FIRST_SLOT) {
            return false;  // nothing is lost before them: the walk tells what is wrong
        }
        lost.survivors = true;
        // With the terminator at 192 and survivors at 128 and 160, first is 128 and (128 - 32) /
        // 32 gives 3 lost slots.
        lost.lost = static_cast<std::uint16_t>((first - FIRST_SLOT) / SLOT);
        lost.first_slot_at = static_cast<std::uint32_t>(first);
        lost.terminator_at = static_cast<std::uint32_t>(at);
        return true;
    }
    return false;
}

// One candidate reading of the file: where the records begin, and how they walk and score at one
// record size.
struct Period {
    std::uint32_t header_size = 0;
    bool backlink = false;
    RecordWalk walk;
    ValueScore values;
};

// The result is used as a bit position in a mask, so the classes must stay small and distinct.
// Space and NUL share one because either can pad a field.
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

// Records of `size` bytes read in `phases` turns (record 0, 1, ... of each
// turn) look alike: no byte column holds blanks only in one turn and digits
// only in another, say. Records of a multiple of the size show as turns that
// differ, since each turn holds other fields.
bool turns_alike(TableSource& source, std::uint32_t header_size, std::uint32_t size, std::int64_t records,
                 std::uint32_t phases)
{
    constexpr std::int64_t READ = 4096;
    // Cut to whole turns, so each turn is sampled equally often: 100 records in 3 turns give 99
    // rows, 33 a turn.
    const std::int64_t rows = std::min(records - records % phases, READ * phases);
    if (rows < 16 * static_cast<std::int64_t>(phases)) {
        return true;  // too few to tell
    }
    std::vector<std::uint8_t> classes(static_cast<std::size_t>(size) * phases, 0);
    std::vector<std::uint8_t> record(size);
    for (std::int64_t r = 0; r < rows; ++r) {
        if (!read_source(source, header_size + r * static_cast<std::int64_t>(size), record,
                         "Unable to read records from -> ")) {
            // This answer means nothing after a failed read; the caller tests the source's problem
            // before it uses it.
            return true;
        }
        const std::size_t phase = static_cast<std::size_t>(r % phases);
        for (std::size_t c = 0; c < size; ++c) {
            classes[phase * size + c] |= static_cast<std::uint8_t>(1U << byte_class(record[c]));
        }
    }
    for (std::size_t c = 0; c < size; ++c) {
        for (std::size_t a = 0; a < phases; ++a) {
            for (std::size_t b = a + 1; b < phases; ++b) {
                // Masks with no common bit mean the column never held the same class in both
                // turns: blanks only (1) against digits only (2) gives 0, while blanks and digits
                // (3) against digits (2) still overlap. One such column is enough to tell the
                // turns apart.
                if ((classes[a * size + c] & classes[b * size + c]) == 0) {
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace

bool reads_as_written_descriptor(FieldInfo slot)
{
    // The size test comes first, since the fixed offsets read below need a full slot.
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
    // Version 0 with judging off, because the version byte may be lost along with the first slots.
    return length > 0 && field_type_fit(0, false, type, length) == TypeFit::fits;
}

LostStart find_lost_start(TableSource& source, std::span<const std::uint8_t> head)
{
    LostStart lost;
    if (!find_survivors(head, lost)) {
        return lost;
    }
    const std::vector<RecordField> unplaced = fields_at_end(head, lost, 0);
    // The leading 1 is the deletion flag. Survivors of 10 and 8 bytes behind 3 lost slots need at
    // least 1 + 18 + 3 = 22 bytes.
    const std::uint32_t least = 1 + lengths_of(unplaced) + lost.lost;  // each lost field a byte at least
    std::vector<Period> periods;
    for (const bool backlink : {false, true}) {
        const std::uint32_t header_size = lost.terminator_at + 1 + (backlink ? BACKLINK_SIZE : 0);
        if (header_size >= source.size || failed(source.problem)) {
            continue;
        }
        // The size test must precede the subspan, which would otherwise run past the bytes in
        // head.
        if (backlink && (header_size > head.size() ||
                         !zeros_or_path(head.subspan(lost.terminator_at + 1, BACKLINK_SIZE)))) {
            continue;
        }
        // Whole records to the end, or to an end-of-file marker there.
        std::uint8_t last = 0;
        read_source(source, source.size - 1, std::span<std::uint8_t>(&last, 1), "Unable to read records from -> ");
        const std::int64_t span = source.size - header_size;
        // Sizes rise, so the first candidate kept under a header size is the smallest there.
        for (std::uint32_t size = std::max<std::uint32_t>(least, 2); size <= MAX_RECORD_SIZE && size <= span; ++size) {
            const bool whole = span % size == 0 || (last == EOF_MARKER && (span - 1) % size == 0);
            if (!whole || failed(source.problem)) {
                continue;
            }
            Period period;
            period.header_size = header_size;
            period.backlink = backlink;
            period.walk = walk_records(source, header_size, size, true);
            // A single record shows no period, so at least two are required.
            if (!lines_up(period.walk) || period.walk.tail == RecordTail::partial || period.walk.records < 2) {
                continue;
            }
            // The fields are placed anew for each size, since their offsets count back from the
            // record's end.
            period.values = sample_values(source, header_size, size, period.walk.records,
                                          fields_at_end(head, lost, size));
            if (values_agree(period.values)) {
                periods.push_back(period);
            }
        }
    }
    if (failed(source.problem)) {
        return lost;
    }
    if (periods.empty()) {
        lost.why = "the records line up at no record size that holds the fields left";
        return lost;
    }
    const Period& finest = periods.front();
    for (const Period& other : periods) {
        // A candidate under the other header size is never a multiple, so if both starts yield
        // one, the result is ambiguous. At the same start, 100 against a finest of 50 is compared
        // in 2 turns, while 75 is a conflict at once.
        const bool multiple = other.header_size == finest.header_size &&
                              other.walk.record_size % finest.walk.record_size == 0;
        // A multiple of it whose parts do not look alike is as likely the records' size.
        const bool alike = !multiple || &other == &finest ||
                           turns_alike(source, finest.header_size, finest.walk.record_size, finest.walk.records,
                                       other.walk.record_size / finest.walk.record_size);
        if (failed(source.problem)) {
            return lost;
        }
        if (!multiple || !alike) {
            lost.why = "the records line up at record sizes " + std::to_string(finest.walk.record_size) + " and " +
                       std::to_string(other.walk.record_size) + " alike";
            return lost;
        }
    }
    // Applies only where multiples compete; a sole candidate is accepted even with few records and
    // no values.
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
    // Cannot wrap, as every size tried is at least the minimum above. For 100-byte records with 18
    // surviving bytes, 100 - 1 - 18 leaves bytes 1 to 81 as lost.
    lost.lost_bytes = lost.record_size - 1 - lengths_of(lost.surviving);
    return lost;
}

}  // namespace tabkit
