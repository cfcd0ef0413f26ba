#include "table_facts.h"

#include <algorithm>

#include "damaged_stretches.h"
#include "companion_read.h"
#include "table_kinds.h"

namespace tabkit {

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

void find_records(TableSource& source, std::span<const std::uint8_t> head, TableFacts& facts)
{
    facts.placement = place_records(source, head, facts.list, facts.intro.layout, facts.intro.header_size,
                                    facts.intro.record_size, facts.intro.record_count);
    if (failed(source.problem)) {
        return;
    }
    RecordPlacement& placement = facts.placement;
    // The stretches at the layout a salvage reads, walked once for every question below.
    std::optional<RecordStretches> walked;
    const RecordLayout layout = damaged_records_layout(facts, head);
    const auto stretches = [&]() -> const RecordStretches& {
        if (!walked) {
            walked = find_stretches(source, layout.header_size, layout.record_size, layout.fields);
        }
        return *walked;
    };
    if (placement.found && !placement.ambiguous && placement.walk.tail == RecordTail::partial &&
        placement.out_of_step_bytes == 0 && facts.list.whole) {
        // Bytes left over behind records that go out of step inside the table
        // and come back in step: bytes lost or inserted there, not a partial record.
        const RecordStretches& found = stretches();
        if (failed(source.problem)) {
            return;
        }
        // Records that read whole from the end at another step as well: the
        // leftover is no partial record for certain.
        placement.certain = placement.certain && !found.end_in_step_too;
        for (const Stretch& stretch : found.stretches) {
            // Only records that come back in step at another step explain the leftover.
            const std::int64_t behind = stretch.offset + stretch.length;
            if (!stretch.at_end && (behind - layout.header_size) % layout.record_size != 0) {
                placement.out_of_step_bytes = placement.walk.partial_size;
                placement.out_of_step_record = stretch.first_record + (stretch.whole_before ? 1 : 0);
                placement.certain = false;
                break;
            }
        }
    }
    const bool at_stated = placement.found && !placement.tried.empty() && placement.tried.front().fits &&
                           placement.walk.header_size == facts.intro.header_size &&
                           placement.walk.record_size == facts.intro.record_size;
    if ((!placement.found || at_stated) && facts.list.whole && placement.walked && !placement.tried.empty() &&
        lines_up(placement.tried.front().walk) && !values_agree(placement.tried.front().values) &&
        sizes_agree(facts.list, facts.intro.header_size, facts.intro.record_size)) {
        // Values that fail behind some record only, flags that stay in step
        // by chance: bytes inserted or lost there, not another table's header.
        const RecordStretches& found = stretches();
        if (failed(source.problem)) {
            return;
        }
        const std::int64_t record = out_of_step_inside(found);
        // Where the stated layout stands, only records moved by bytes that are
        // not whole records are out of step; records overwritten in place hold odd values.
        const bool moved = record >= 0 && found.stretches.front().length % found.record_size != 0;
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
    const bool records_damaged = placement.walked && placement.walk.odd > 0;
    if (facts.list.whole && layout.found &&
        (records_damaged || placement.out_of_step_bytes != 0 || facts.values_out_of_step_record >= 0)) {
        facts.stretches = stretches();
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
    // Odd values inside records that lie where the header says, for certain;
    // where records are out of step, the stretches name them.
    if (placement.found && !placement.ambiguous && placement.certain && placement.out_of_step_bytes == 0 &&
        !facts.stretches && placement.values.parsed < placement.values.checked) {
        facts.odd_values = find_odd_values(source, placement.walk,
                                           record_fields(facts.intro.layout, head, facts.list, placement.wide));
        if (failed(source.problem)) {
            return;
        }
    }
    read_companions(source, facts);
    if (failed(source.problem)) {
        return;
    }
    // A shapefile's index counts the records the table had: one more than the
    // whole ones at this layout is the partial record at its end, cut off.
    const ShapeIndex& shapes = facts.companions.shapes;
    if (placement.found && !placement.certain && !placement.ambiguous && placement.walk.tail == RecordTail::partial &&
        placement.out_of_step_bytes == 0 && shapes.whole && shapes.shapes == placement.walk.records + 1 &&
        facts.values_out_of_step_record < 0) {
        placement.certain = true;
    }
    facts.field_problems = field_problems(facts);
    facts.field_repairs = repair_fields(source, facts);
    // Only records that lie where the descriptors say bear their types out.
    if (facts.placement.found && !facts.placement.ambiguous) {
        facts.field_habits = take_writers_habits(facts, facts.field_problems, facts.field_repairs);
    }
}

TextEncoding table_text_encoding(const TableFacts& facts)
{
    const bool driver = facts.intro.layout == TableLayout::III_IV && !facts.lost_start.found;
    return text_encoding(driver ? facts.intro_bytes[III_IV_LANGUAGE_DRIVER_BYTE] : 0, facts.companions.code_page);
}

}  // namespace tabkit
