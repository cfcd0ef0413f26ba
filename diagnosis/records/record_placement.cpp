#include "record_placement.h"

#include <algorithm>

#include "odd_values.h"
#include "table_kinds.h"
#include "value_sample.h"

namespace tabkit {

namespace {

using Sizes = std::pair<std::uint32_t, std::uint32_t>;  // header size, record size

// Fewer whole records than this show a layout only by their values.
constexpr std::int64_t THIN_RECORDS = 8;

// A few records whose values show nothing: thin evidence for their layout.
bool thin(const RecordWalk& walk, const ValueScore& values)
{
    return walk.records < THIN_RECORDS && values.shown < walk.records;
}

bool thin(const LayoutTried& tried)
{
    return thin(tried.walk, tried.values);
}

bool fits_file(std::int64_t file_size, std::uint32_t header_size, std::uint32_t record_size)
{
    return record_size != 0 && record_size <= MAX_RECORD_SIZE && header_size <= file_size;
}

bool clean_end(const RecordWalk& walk)
{
    return walk.tail != RecordTail::partial;
}

bool from_descriptors(const DescriptorList& list, std::uint32_t record_size)
{
    return record_size == list.record_size || record_size == list.record_size_wide;
}

// Printable text, then zeros: the path of a database container.
bool path_or_zeros(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] < 0x7F) {
        ++at;
    }
    return std::all_of(bytes.begin() + static_cast<long>(at), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

struct Layouts {
    TableSource& source;
    std::span<const std::uint8_t> head;
    const DescriptorList& list;
    std::vector<RecordField> narrow;
    std::vector<RecordField> wide;
    std::uint32_t stated_count = 0;
};

LayoutTried try_layout(Layouts& layouts, Sizes sizes, bool stated)
{
    const bool whole_walk = stated;
    LayoutTried tried;
    tried.walk = walk_records(layouts.source, sizes.first, sizes.second, !whole_walk);
    tried.wide = sizes.second == layouts.list.record_size_wide && sizes.second != layouts.list.record_size;
    tried.plausible = plausible_start(layouts.head, layouts.list, sizes.first);
    if (!lines_up(tried.walk)) {
        return tried;
    }
    tried.values = sample_values(layouts.source, sizes.first, sizes.second, tried.walk.records,
                                 tried.wide ? layouts.wide : layouts.narrow);
    // Stated sizes that agree with the descriptors need nothing more; a record
    // size of the intro's own needs records to show it; the descriptors' own
    // sizes records or an exact end.
    const bool agreed = stated && sizes_agree(layouts.list, sizes.first, sizes.second);
    const bool own = !layouts.list.whole || from_descriptors(layouts.list, sizes.second);
    // Values choose between the layouts the header and the file leave open;
    // at sizes the descriptors bear out (the stated ones, or where a lost
    // intro leaves only the descriptors), with whole records up to a clean
    // end, values that do not parse are the records' own damage.
    const bool borne_out = sizes_agree(layouts.list, sizes.first, sizes.second) && tried.plausible &&
                           clean_end(tried.walk) && tried.walk.records > 0 &&
                           (values_agree(tried.values) ||
                            !failures_condemn(layouts.source, sizes.first, sizes.second, tried.walk.records,
                                              tried.wide ? layouts.wide : layouts.narrow));
    tried.every_fact_agrees = agreed && borne_out && tried.walk.records == layouts.stated_count;
    const std::int64_t records = tried.walk.records;
    tried.facts_agree_but_the_end = agreed && tried.plausible && tried.walk.tail == RecordTail::partial &&
                                    records > 0 && values_agree(tried.values) &&
                                    (records == layouts.stated_count || records + 1 == layouts.stated_count);
    tried.fits = (values_agree(tried.values) || borne_out) &&
                 (agreed || tried.walk.records > 0 || (own && clean_end(tried.walk)));
    return tried;
}

// The layouts worth a walk, each once: the stated sizes first; then the
// header sizes where the descriptors end, behind a backlink, behind the pad
// bytes the stated header size leaves, with the record sizes the descriptors
// give and the stated one.
std::vector<Sizes> layouts_to_try(std::span<const std::uint8_t> head, const DescriptorList& list,
                                  std::uint8_t version, Sizes stated)
{
    std::vector<std::uint32_t> header_sizes{list.end};
    const bool backlink_allowed = !is_known_version(version) || is_backlink_version(version) || version == 0xF5;
    if (backlink_allowed && plausible_start(head, list, list.end + BACKLINK_SIZE)) {
        header_sizes.push_back(list.end + BACKLINK_SIZE);
    }
    if (list.null_behind_terminator) {
        header_sizes.push_back(list.end + 1);
    }
    if (stated.first > list.end && plausible_start(head, list, stated.first)) {
        header_sizes.push_back(stated.first);
    }
    const std::uint32_t record_sizes[] = {list.record_size, list.record_size_wide, stated.second};
    std::vector<Sizes> sizes;
    for (const std::uint32_t header_size : header_sizes) {
        for (const std::uint32_t record_size : record_sizes) {
            const Sizes pair{header_size, record_size};
            if (pair != stated && std::find(sizes.begin(), sizes.end(), pair) == sizes.end()) {
                sizes.push_back(pair);
            }
        }
    }
    return sizes;
}

template <class Keep>
void keep_where_any(std::vector<const LayoutTried*>& alive, Keep keep)
{
    if (std::any_of(alive.begin(), alive.end(), keep)) {
        alive.erase(std::remove_if(alive.begin(), alive.end(), [&](const LayoutTried* t) { return !keep(t); }),
                    alive.end());
    }
}

// Of the layouts that fit, those the evidence speaks for most: every stated
// fact, then every one but a cut or an appended part at the end, plausible bytes
// before the records, an exact end, values that parse, the finest period of
// record starts, the descriptors' own record size; two or more left are as likely.
std::vector<const LayoutTried*> best_fits(const std::vector<LayoutTried>& tried, const DescriptorList& list)
{
    std::vector<const LayoutTried*> alive;
    for (const LayoutTried& t : tried) {
        if (t.fits) {
            alive.push_back(&t);
        }
    }
    keep_where_any(alive, [](const LayoutTried* t) { return t->every_fact_agrees; });
    keep_where_any(alive, [](const LayoutTried* t) { return t->facts_agree_but_the_end; });
    keep_where_any(alive, [](const LayoutTried* t) { return t->plausible; });
    keep_where_any(alive, [](const LayoutTried* t) { return clean_end(t->walk); });
    int best = 0;
    for (const LayoutTried* t : alive) {
        best = std::max(best, parse_percent(t->values));
    }
    alive.erase(std::remove_if(alive.begin(), alive.end(),
                               [&](const LayoutTried* t) { return parse_percent(t->values) + 10 < best; }),
                alive.end());
    // Records of k times the descriptors' size whose starts all line up at that
    // size itself are those records, where values there speak for it as well;
    // a few of them whose values show nothing line up so by chance as well, a
    // field's length off where the record size is right.
    const auto finer = [&](const LayoutTried* a, const LayoutTried* b) {
        return a->walk.header_size == b->walk.header_size && a->walk.record_size < b->walk.record_size &&
               b->walk.record_size % a->walk.record_size == 0 && from_descriptors(list, a->walk.record_size);
    };
    const std::vector<const LayoutTried*> before = alive;
    bool thin_finer = false;
    alive.erase(std::remove_if(alive.begin(), alive.end(),
                               [&](const LayoutTried* b) {
                                   return std::any_of(before.begin(), before.end(), [&](const LayoutTried* a) {
                                       const bool pair = finer(a, b) && (a->values.shown > 0 || b->values.shown == 0);
                                       thin_finer = thin_finer || (pair && thin(*a));
                                       return pair && !thin(*a);
                                   });
                               }),
                alive.end());
    if (!thin_finer) {
        keep_where_any(alive, [&](const LayoutTried* t) { return from_descriptors(list, t->walk.record_size); });
    }
    return alive;
}

// A marker at a record start, with flags at most of the record starts behind it.
bool marker_amid(const RecordWalk& walk)
{
    const std::int64_t behind = walk.by_size - walk.records - 1;
    return walk.tail == RecordTail::marker && behind >= 2 && walk.flags_behind_marker * 4 >= behind * 3;
}

// Bytes inserted inside the records, not a partial record at their end: a few
// bytes further on, the last records read in step (flags, and values where
// they tell) where the first ones do not.
void find_out_of_step(Layouts& layouts, RecordPlacement& placement)
{
    const RecordWalk& walk = placement.walk;
    const std::int64_t left = walk.partial_size;
    std::uint8_t last = 0;
    read_source(layouts.source, layouts.source.size - 1, std::span<std::uint8_t>(&last, 1),
                "Unable to read records from -> ");
    // Behind the records, the marker they had, moved on with them.
    const bool marker_moved = last == EOF_MARKER && left >= 2;
    for (const std::int64_t shift : {marker_moved ? left - 1 : left, left}) {
        const auto header_size = static_cast<std::uint32_t>(walk.header_size + shift);
        if (header_size > layouts.source.size) {
            continue;
        }
        const RecordWalk shifted = walk_records(layouts.source, header_size, walk.record_size, false);
        if (shifted.last_odd < 0 || !clean_end(shifted) || shifted.by_size == 0) {
            continue;  // in step everywhere or nowhere: no bytes inside the records
        }
        const std::int64_t from = shifted.last_odd + 1;
        const std::int64_t in_step = shifted.by_size - from;
        const std::vector<RecordField>& fields = placement.wide ? layouts.wide : layouts.narrow;
        const std::int64_t offset = static_cast<std::int64_t>(walk.header_size) + from * walk.record_size;
        const ValueScore moved = sample_values(layouts.source, offset + shift, walk.record_size, in_step, fields);
        const ValueScore unmoved = sample_values(layouts.source, offset, walk.record_size, in_step, fields);
        const bool values_tell = moved.checked > 0;
        const bool values_agree_moved =
            values_agree(moved) && parse_percent(moved) >= parse_percent(unmoved) + (marker_moved ? 0 : 10);
        const std::int64_t needed = std::min<std::int64_t>(values_tell || marker_moved ? 4 : 8, shifted.by_size);
        if (in_step >= needed && (!values_tell || values_agree_moved)) {
            placement.out_of_step_bytes = shift;
            placement.out_of_step_record = from;
            placement.certain = false;
            return;
        }
    }
    // A byte or two behind records that all line up: bytes inserted somewhere,
    // far likelier than a cut that left so little of a record; but bytes
    // inserted leave the count at the whole records. Where it counts more,
    // records were cut off behind them, and the bytes are what is left of the next.
    if (walk.records > 0 && left <= 2 && layouts.stated_count <= walk.records) {
        placement.out_of_step_bytes = marker_moved ? left - 1 : left;
        placement.certain = false;
    }
}

// Records of a fraction of the record size, of which the leftover bytes are
// whole ones, where every start of them holds a flag: another table's header
// over these records, as likely as a cut.
std::uint32_t finer_period(TableSource& source, const RecordWalk& walk)
{
    for (std::uint32_t period = 1; period * 2 <= walk.record_size; ++period) {
        if (walk.record_size % period != 0 || walk.partial_size % period != 0) {
            continue;
        }
        // Enough starts to be told from a column of blanks that every record has.
        const RecordWalk finer = walk_records(source, walk.header_size, period, true);
        if (lines_up(finer) && clean_end(finer) && finer.records >= 32) {
            return period;
        }
    }
    return 0;
}

// A marker where a record's deletion flag belongs, not the records' end: the
// stated count is the whole records the file's size gives, nothing but a
// marker lies behind them (where the marker's record is the last), and the
// records from the marker's on hold a flag at every start and values that
// parse. The walk then counts them all.
void find_marker_flag(Layouts& layouts, RecordPlacement& placement, std::uint32_t stated_count)
{
    RecordWalk& walk = placement.walk;
    if (walk.tail != RecordTail::marker || walk.records >= walk.by_size || stated_count != walk.by_size ||
        walk.flags_behind_marker != walk.by_size - walk.records - 1) {
        return;
    }
    const std::int64_t size_end = walk.header_size + walk.by_size * static_cast<std::int64_t>(walk.record_size);
    const std::int64_t behind = layouts.source.size - size_end;
    std::uint8_t last = 0;
    if (behind == 1) {
        read_source(layouts.source, size_end, std::span<std::uint8_t>(&last, 1), "Unable to read records from -> ");
    }
    if (behind != 0 && !(behind == 1 && last == EOF_MARKER)) {
        return;
    }
    // A marker that ends the file is its end, where it is a whole record's
    // size (a table of no fields) or no other marker follows its record.
    if (walk.record_size < 2 || (walk.records + 1 == walk.by_size && behind == 0)) {
        return;
    }
    const std::vector<RecordField>& fields = placement.wide ? layouts.wide : layouts.narrow;
    const ValueScore values =
        sample_values(layouts.source, records_end(walk), walk.record_size, walk.by_size - walk.records, fields);
    if (failed(layouts.source.problem) || !values_agree(values)) {
        return;
    }
    placement.marker_flag_record = walk.records;
    placement.marker_amid_records = false;
    walk.records = walk.by_size;
    walk.deleted += walk.deleted_behind_marker;
    walk.tail = behind == 1 ? RecordTail::marker : RecordTail::nothing;
    walk.behind_marker = 0;
    walk.records_behind_marker = false;
    walk.flags_behind_marker = 0;
    walk.deleted_behind_marker = 0;
}

RecordPlacement placed(const LayoutTried& chosen, const DescriptorList& list)
{
    RecordPlacement placement;
    placement.found = true;
    placement.walk = chosen.walk;
    placement.walked = true;
    placement.start = record_start(list, chosen.walk.header_size);
    placement.wide = chosen.wide;
    placement.values = chosen.values;
    placement.marker_amid_records = marker_amid(chosen.walk);
    return placement;
}

}  // namespace

bool sizes_agree(const DescriptorList& list, std::uint32_t header_size, std::uint32_t record_size)
{
    const bool padded = list.null_behind_terminator && header_size == list.end + 1;
    return list.whole && (header_size == list.end || header_size == list.end + BACKLINK_SIZE || padded) &&
           from_descriptors(list, record_size);
}

RecordStart record_start(const DescriptorList& list, std::uint32_t header_size)
{
    if (!list.whole) {
        return RecordStart::unknown;
    }
    if (header_size == list.end) {
        return RecordStart::terminator;
    }
    return header_size == list.end + BACKLINK_SIZE ? RecordStart::backlink : RecordStart::gap;
}

bool plausible_start(std::span<const std::uint8_t> head, const DescriptorList& list, std::uint32_t header_size)
{
    if (!list.whole || header_size == list.end) {
        return true;
    }
    if (header_size < list.end || header_size > head.size()) {
        return false;
    }
    const auto between = head.subspan(list.end, header_size - list.end);
    if (header_size == list.end + BACKLINK_SIZE) {
        return path_or_zeros(between);
    }
    return std::all_of(between.begin(), between.end(), [](std::uint8_t b) { return b == 0; });
}

namespace {

// Every layout worth a walk: the stated sizes first, where they fit the
// file (their walk kept in `placement`), then those the list allows.
std::vector<LayoutTried> try_layouts(Layouts& layouts, const Sizes& stated, RecordPlacement& placement)
{
    TableSource& source = layouts.source;
    const std::span<const std::uint8_t> head = layouts.head;
    const DescriptorList& list = layouts.list;
    std::vector<LayoutTried> tried;
    if (fits_file(source.size, stated.first, stated.second) && (!list.whole || stated.first >= list.end)) {
        tried.push_back(try_layout(layouts, stated, true));
        placement.walk = tried.back().walk;
        placement.walked = true;
    }
    if (list.whole) {
        const std::uint8_t version = head.empty() ? 0 : head[VERSION_BYTE];
        for (const Sizes& sizes : layouts_to_try(head, list, version, stated)) {
            if (fits_file(source.size, sizes.first, sizes.second) && !failed(source.problem)) {
                tried.push_back(try_layout(layouts, sizes, false));
            }
        }
    }
    return tried;
}

// Whether the chosen layout is certain, its partial end too; `stated_one`
// where it is the stated sizes'.
bool placement_certain(const Layouts& layouts, const RecordPlacement& placement, const Sizes& stated, bool stated_one,
                       const LayoutTried& chosen)
{
    const DescriptorList& list = layouts.list;
    const std::uint32_t stated_count = layouts.stated_count;
    // Stated sizes that the descriptors bear out (their record size, pad bytes or
    // a backlink before the records) make a partial record at the end certain.
    const bool stated_borne_out = sizes_agree(list, stated.first, stated.second) ||
                                  (placement.walk.records > 0 && from_descriptors(list, stated.second) &&
                                   plausible_start(layouts.head, list, stated.first));
    // With no whole record to show the layout, only a count of a record or two
    // makes the bytes behind the header the first of them, cut short; a count of
    // many is as likely another table's header over these bytes.
    const bool shown = placement.walk.records > 0 || stated_count <= 2;
    // A few records whose values show nothing are thin evidence: another
    // table's header of text fields lines up over so few by chance, and a cut
    // on it would take record bytes; unless its count vouches for them, the
    // records before an append or a cut last one.
    const std::int64_t records = placement.walk.records;
    const bool counted = stated_count == records || stated_count == records + 1;
    // Where the stated sizes are lost, the descriptors' own sizes, many records
    // behind them and values that show in them: no chance of blanks lines up so.
    const bool own_borne_out = !stated_one && sizes_agree(list, placement.walk.header_size, placement.walk.record_size) &&
                               chosen.plausible && records >= THIN_RECORDS &&
                               placement.values.shown >= std::min<std::int64_t>(records, VALUE_SAMPLE_RECORDS) &&
                               values_agree(placement.values);
    return clean_end(placement.walk) ||
           (stated_one && stated_borne_out && shown && (counted || !thin(placement.walk, placement.values))) ||
           own_borne_out;
}

// What the bytes past the last record are: records out of step, records of
// a finer size, or a partial record ending in a marker.
void examine_the_end(Layouts& layouts, RecordPlacement& placement)
{
    TableSource& source = layouts.source;
    if (!clean_end(placement.walk) && layouts.list.whole) {
        find_out_of_step(layouts, placement);
    }
    // Values that show the layout rule out records of a fraction of its size.
    if (!clean_end(placement.walk) && placement.out_of_step_bytes == 0 && placement.certain &&
        placement.values.shown == 0) {
        placement.finer_period = finer_period(source, placement.walk);
        placement.certain = placement.finer_period == 0;
    }
    if (!clean_end(placement.walk) && placement.out_of_step_bytes == 0 && placement.walk.partial_size > 1) {
        std::uint8_t last = 0;
        read_source(source, source.size - 1, std::span<std::uint8_t>(&last, 1), "Unable to read records from -> ");
        placement.leftover_ends_in_marker = last == EOF_MARKER;
        placement.certain = placement.certain && !placement.leftover_ends_in_marker;
    }
}

}  // namespace

RecordPlacement place_records(TableSource& source, std::span<const std::uint8_t> head, const DescriptorList& list,
                              TableLayout layout, std::uint32_t stated_header_size, std::uint32_t stated_record_size,
                              std::uint32_t stated_count)
{
    Layouts layouts{source,       head, list, record_fields(layout, head, list, false),
                    record_fields(layout, head, list, true), stated_count};
    const Sizes stated{stated_header_size, stated_record_size};
    RecordPlacement placement;
    const std::vector<LayoutTried> tried = try_layouts(layouts, stated, placement);
    if (failed(source.problem)) {
        return placement;  // a read failed: the caller reports it
    }
    const std::vector<const LayoutTried*> best = best_fits(tried, list);
    if (best.empty()) {
        placement.tried = tried;
        return placement;
    }
    const RecordPlacement walked = placement;
    placement = placed(*best.front(), list);
    placement.tried = tried;
    if (best.size() > 1) {
        placement.ambiguous = true;
        placement.rival = *best[1];
        return placement;
    }
    find_marker_flag(layouts, placement, stated_count);
    // A partial record is certain only behind stated sizes that agree with the
    // descriptors; else it may be the chance of a column of blanks.
    const bool stated_one = walked.walked && best.front() == &tried.front();
    placement.certain = placement_certain(layouts, placement, stated, stated_one, *best.front());
    examine_the_end(layouts, placement);
    return placement;
}

}  // namespace tabkit
