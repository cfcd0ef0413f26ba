#include "table_facts.h"

#include <algorithm>

#include "damaged_stretches.h"
#include "companion_read.h"
#include "table_kinds.h"
#include "table_text.h"

namespace tabkit {

RecordLayout damaged_records_layout(const TableFacts& facts, std::span<const std::uint8_t> head)
{
    RecordLayout layout;
    const DescriptorList& list = facts.list;
    const RecordPlacement& placement = facts.placement;
    if (!list.whole) {
        return layout;
    }
    bool wide = false;
    if (placement.found) {
        layout.header_size = placement.walk.header_size;
        layout.record_size = placement.walk.record_size;
        wide = placement.wide;
    } else if (sizes_agree(list, facts.intro.header_size, facts.intro.record_size)) {
        layout.header_size = facts.intro.header_size;
        layout.record_size = facts.intro.record_size;
        wide = facts.intro.record_size != list.record_size;
    } else {
        const bool behind_backlink = record_start(list, facts.intro.header_size) == RecordStart::backlink;
        layout.header_size = list.end + (behind_backlink ? BACKLINK_SIZE : 0);
        layout.record_size = list.record_size;
    }
    if (layout.record_size < 2 || layout.header_size >= facts.file_size) {
        return layout;
    }
    layout.fields = record_fields(facts.intro.layout, head, list, wide);
    layout.found = true;
    return layout;
}

namespace {

// The records' layout where they were found, the surviving fields behind a lost start.
TextLayout text_layout(const TableFacts& facts, std::span<const std::uint8_t> head)
{
    const LostStart& lost = facts.lost_start;
    if (lost.found) {
        return {true, lost.header_size, lost.record_size, lost.records, lost.surviving};
    }
    const RecordPlacement& placement = facts.placement;
    if (placement.found && facts.list.whole) {
        return {true, placement.walk.header_size, placement.walk.record_size, placement.walk.records,
                record_fields(facts.intro.layout, head, facts.list, placement.wide)};
    }
    // Damaged records: at the layout a salvage reads them at, the damaged ones' bytes passed over.
    const RecordLayout damaged = damaged_records_layout(facts, head);
    if (facts.stretches && damaged.found && damaged.record_size > 0 && facts.file_size > damaged.header_size) {
        return {true, damaged.header_size, damaged.record_size,
                (facts.file_size - damaged.header_size) / damaged.record_size, damaged.fields};
    }
    return {};
}

void tell_code_page(TableSource& source, std::span<const std::uint8_t> head, TableFacts& facts)
{
    facts.text = gather_text(source, text_layout(facts, head));
    facts.text.append(facts.companions.memo.text);
    facts.told_page = told_code_page(facts.text);
    if (const unsigned driver = driver_code_page(facts); driver != 0) {
        facts.driver_contradicted = text_contradicts_page(facts.text, facts.told_page, driver);
    }
    if (const unsigned file = code_page_file_page(facts); file != 0) {
        facts.code_page_file_contradicted = text_contradicts_page(facts.text, facts.told_page, file);
    }
}

}  // namespace

TableFacts read_header_facts(std::span<const std::uint8_t> head, std::int64_t file_size)
{
    TableFacts facts;
    facts.file_size = file_size;
    HeaderPrefix prefix{};
    std::copy_n(head.begin(), std::min(head.size(), prefix.size()), prefix.begin());
    std::copy_n(head.begin(), std::min(head.size(), facts.intro_bytes.size()), facts.intro_bytes.begin());
    facts.intro = read_intro(prefix);
    facts.list = walk_descriptors(facts.intro.layout, head);
    if (!facts.list.whole) {
        // The descriptors of the other layout, where only they make a list.
        const TableLayout other = facts.intro.layout == TableLayout::II ? TableLayout::III_IV : TableLayout::II;
        const DescriptorList list = walk_descriptors(other, head);
        const bool lost = !is_known_version(facts.intro.version);
        if (list.whole && list.fields > 0) {
            facts.version_names_other_layout = !lost;
            facts.intro = read_intro_as(other, prefix);
            facts.list = list;
        }
    }
    facts.fields = record_fields(facts.intro.layout, head, facts.list, false);
    facts.salvage = forecast_salvage(facts.intro.layout, head, facts.list);
    return facts;
}

namespace {

// The stretches at the layout a salvage reads, walked once, where a question
// of find_records first needs them.
struct StretchesOnce {
    TableSource& source;
    const RecordLayout& layout;
    std::int64_t stated_count;
    std::optional<RecordStretches> walked;
};

const RecordStretches& stretches_of(StretchesOnce& once)
{
    if (!once.walked) {
        once.walked = find_stretches(once.source, once.layout.header_size, once.layout.record_size,
                                     once.layout.fields, once.stated_count);
    }
    return *once.walked;
}

// Bytes left over behind records that go out of step inside the table and
// come back in step: bytes lost or inserted there, not a partial record.
void judge_leftover(TableFacts& facts, StretchesOnce& once)
{
    RecordPlacement& placement = facts.placement;
    if (!(placement.found && !placement.ambiguous && placement.walk.tail == RecordTail::partial &&
          placement.out_of_step_bytes == 0 && facts.list.whole)) {
        return;
    }
    const RecordStretches& found = stretches_of(once);
    if (failed(once.source.problem)) {
        return;
    }
    // Records that read whole from the end at another step as well: the
    // leftover is no partial record for certain.
    placement.certain = placement.certain && !found.end_in_step_too;
    for (const Stretch& stretch : found.stretches) {
        // Only records that come back in step at another step explain the leftover.
        const std::int64_t behind = stretch.offset + stretch.length;
        if (!stretch.at_end && (behind - once.layout.header_size) % once.layout.record_size != 0) {
            placement.out_of_step_bytes = placement.walk.partial_size;
            placement.out_of_step_record = stretch.first_record + (stretch.whole_before ? 1 : 0);
            placement.certain = false;
            break;
        }
    }
}

// Values that fail behind some record only, flags that stay in step by
// chance: bytes inserted or lost there, not another table's header.
void find_values_out_of_step(TableFacts& facts, StretchesOnce& once)
{
    RecordPlacement& placement = facts.placement;
    TableSource& source = once.source;
    const RecordLayout& layout = once.layout;
    const bool at_stated = placement.found && !placement.tried.empty() && placement.tried.front().fits &&
                           placement.walk.header_size == facts.intro.header_size &&
                           placement.walk.record_size == facts.intro.record_size;
    if (!((!placement.found || at_stated) && facts.list.whole && placement.walked && !placement.tried.empty() &&
          lines_up(placement.tried.front().walk) && !values_agree(placement.tried.front().values) &&
          sizes_agree(facts.list, facts.intro.header_size, facts.intro.record_size))) {
        return;
    }
    // Where the first record fails, that answer is none whatever the walk
    // finds; and it is walked here only for records damaged or out of step.
    const bool walk_needed = once.walked || placement.walk.odd > 0 || placement.out_of_step_bytes != 0 ||
                             first_record_whole(source, layout.header_size, layout.record_size, layout.fields);
    if (failed(source.problem)) {
        return;
    }
    const std::int64_t record = walk_needed ? out_of_step_inside(stretches_of(once)) : -1;
    if (failed(source.problem)) {
        return;
    }
    // Where the stated layout stands, only records moved by bytes that are
    // not whole records are out of step; records overwritten in place hold odd values.
    const bool moved =
        record >= 0 && stretches_of(once).stretches.front().length % stretches_of(once).record_size != 0;
    if (!placement.found || moved) {
        facts.values_out_of_step_record = record;
    }
    if (placement.found && moved) {
        RecordPlacement unplaced;
        unplaced.walk = placement.tried.front().walk;
        unplaced.walked = true;
        unplaced.tried = placement.tried;
        placement = unplaced;
    }
}

// Odd values inside records that lie where the header says, for certain;
// where records are out of step, the stretches name them.
void find_odd_values_in_place(TableSource& source, std::span<const std::uint8_t> head, TableFacts& facts)
{
    const RecordPlacement& placement = facts.placement;
    if (placement.found && !placement.ambiguous && placement.certain && placement.out_of_step_bytes == 0 &&
        !facts.stretches && placement.values.parsed < placement.values.checked) {
        facts.odd_values = find_odd_values(source, placement.walk,
                                           record_fields(facts.intro.layout, head, facts.list, placement.wide));
    }
}

// A shapefile's index counts the records the table had: one more than the
// whole ones at this layout is the partial record at its end, cut off.
void believe_shape_count(TableFacts& facts)
{
    RecordPlacement& placement = facts.placement;
    const ShapeIndex& shapes = facts.companions.shapes;
    if (placement.found && !placement.certain && !placement.ambiguous && placement.walk.tail == RecordTail::partial &&
        placement.out_of_step_bytes == 0 && shapes.whole && shapes.shapes == placement.walk.records + 1 &&
        facts.values_out_of_step_record < 0) {
        placement.certain = true;
    }
}

}  // namespace

void find_records(TableSource& source, std::span<const std::uint8_t> head, TableFacts& facts)
{
    facts.placement = place_records(source, head, facts.list, facts.intro.layout, facts.intro.header_size,
                                    facts.intro.record_size, facts.intro.record_count);
    if (failed(source.problem)) {
        return;
    }
    const RecordLayout layout = damaged_records_layout(facts, head);
    StretchesOnce once{source, layout, facts.intro.record_count, std::nullopt};
    judge_leftover(facts, once);
    if (failed(source.problem)) {
        return;
    }
    find_values_out_of_step(facts, once);
    if (failed(source.problem)) {
        return;
    }
    const RecordPlacement& placement = facts.placement;
    const bool records_damaged = placement.walked && placement.walk.odd > 0;
    if (facts.list.whole && layout.found &&
        (records_damaged || placement.out_of_step_bytes != 0 || facts.values_out_of_step_record >= 0)) {
        facts.stretches = stretches_of(once);
        if (failed(source.problem)) {
            return;
        }
    }
    if (!facts.list.whole && facts.intro.layout == TableLayout::III_IV) {
        facts.lost_start = find_lost_start(source, head);
        if (failed(source.problem)) {
            return;
        }
    }
    find_odd_values_in_place(source, head, facts);
    if (failed(source.problem)) {
        return;
    }
    read_companions(source, facts);
    if (failed(source.problem)) {
        return;
    }
    believe_shape_count(facts);
    tell_code_page(source, head, facts);
    if (failed(source.problem)) {
        return;
    }
    facts.field_problems = field_problems(facts);
    facts.field_repairs = repair_fields(source, facts);
    // Only records that lie where the descriptors say bear their types out.
    if (facts.placement.found && !facts.placement.ambiguous) {
        facts.field_habits = take_writers_habits(facts, facts.field_problems, facts.field_repairs);
    }
}

bool plausible_date(TableDate date)
{
    return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31;
}

std::int64_t header_end(const TableFacts& facts)
{
    return facts.list.whole ? static_cast<std::int64_t>(facts.list.end) : facts.intro.header_size;
}

bool ends_in_header(const TableFacts& facts)
{
    return facts.file_size < header_end(facts);
}

bool intro_is_lost(const TableFacts& facts)
{
    const bool version_off = !is_known_version(facts.intro.version) || facts.version_names_other_layout;
    const bool date_off = !plausible_date(facts.intro.date);
    // The sizes as the verdict judges them against the records' walk.
    const bool walked = !ends_in_header(facts) && !facts.lost_start.found && facts.placement.found;
    const bool header_size_off = walked && facts.placement.walk.header_size != facts.intro.header_size;
    const bool record_size_off = walked && facts.placement.walk.record_size != facts.intro.record_size;
    return (version_off && (date_off || header_size_off || record_size_off)) ||
           (date_off && header_size_off && record_size_off);
}

std::uint8_t driver_mark(const TableFacts& facts)
{
    const bool driver = facts.intro.layout == TableLayout::III_IV && !facts.lost_start.found && !intro_is_lost(facts);
    return driver ? facts.intro_bytes[III_IV_LANGUAGE_DRIVER_BYTE] : 0;
}

unsigned driver_code_page(const TableFacts& facts)
{
    return code_page_of_mark(driver_mark(facts));
}

unsigned code_page_file_page(const TableFacts& facts)
{
    unsigned page = 0;
    const CodePageFile& file = facts.companions.code_page;
    return file.read && code_page_of_name(file.text, page) ? page : 0;
}

bool code_page_named(const TableFacts& facts)
{
    const std::uint8_t mark = driver_mark(facts);
    return (mark != 0 && !code_page_name(mark).empty()) || code_page_file_page(facts) != 0;
}

bool told_page_shown(const TableFacts& facts)
{
    return !code_page_named(facts) && facts.told_page.high_bytes > 0;
}

TextEncoding table_text_encoding(const TableFacts& facts)
{
    TextEncoding encoding = text_encoding(driver_mark(facts), facts.companions.code_page);
    // Where neither byte 29 nor a .cpg names a page, the text's own tells how it reads.
    if (!code_page_named(facts) && told_page_readable(facts.told_page)) {
        const unsigned told = facts.told_page.pages.front();
        encoding.told = true;
        encoding.utf8 = told == UTF8_CODE_PAGE;
        encoding.page = one_byte_table(told);
        encoding.double_byte = double_byte_page(told);
    }
    return encoding;
}

}  // namespace tabkit
