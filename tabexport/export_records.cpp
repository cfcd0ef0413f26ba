#include "export_records.h"

#include "damaged_stretches.h"
#include "finding_report.h"
#include "lost_fields.h"

namespace tabkit {

namespace {

// Stretches named one by one in the line that says what was left out.
constexpr std::size_t NAMED_STRETCHES = 5;

void number_runs(ExportRecords& records, const std::vector<KeptRun>& kept)
{
    std::int64_t before = 0;  // the records read before the next run, kept or left out
    std::size_t s = 0;
    for (const KeptRun& run : kept) {
        while (s < records.stretches.size() && records.stretches[s].offset < run.offset) {
            before += records.stretches[s++].records;
        }
        records.runs.push_back({run.offset, run.count, before + 1});
        before += run.count;
        records.whole_records += run.count;
    }
}

void take_stretches(ExportRecords& records, const RecordStretches& found)
{
    records.stretches = found.stretches;
    records.left_out_records = found.left_out_records;
    number_runs(records, found.kept);
}

}  // namespace

ExportRecords export_records(TableSource& source, std::span<const std::uint8_t> head, const TableFacts& facts)
{
    ExportRecords records;
    const RecordPlacement& placement = facts.placement;
    const LostStart& lost = facts.lost_start;
    if (!facts.list.whole && lost.found) {
        // Behind a lost start: the fields tabrescue --rebuild would rebuild, then the surviving ones.
        RebuiltFields rebuilt = rebuild_lost_fields(source, facts);
        if (rebuilt.fields.empty()) {
            records.why_not = "the bytes the lost fields covered do not part into fields";
            return records;
        }
        records.found = true;
        records.header_size = lost.header_size;
        records.record_size = lost.record_size;
        records.rebuilt = rebuilt.fields.size();
        for (RebuiltField& field : rebuilt.fields) {
            records.fields.push_back(std::move(field.field));
        }
        records.fields.insert(records.fields.end(), lost.surviving.begin(), lost.surviving.end());
        records.runs.push_back({lost.header_size, lost.records, 1});
        records.whole_records = lost.records;
        return records;
    }
    if (!facts.list.whole) {
        records.why_not = lost.survivors ? "the first fields of the field list are lost, and the records' size with them: " + lost.why
                                         : "the field list does not tell where the records lie";
        return records;
    }
    if (placement.ambiguous) {
        records.why_not = "the records fit two layouts alike (tabcheck shows both)";
        return records;
    }
    const RecordWalk& walk = placement.walk;
    // Records the judgement placed for certain, every flag sound and nothing
    // behind them but the marker: every record, as the walk found them. Any
    // other table is read as the salvage reads it, stretch by stretch.
    if (placement.found && placement.certain && !facts.stretches && walk.odd == 0 &&
        walk.tail != RecordTail::partial && placement.out_of_step_bytes == 0 && facts.values_out_of_step_record < 0) {
        records.found = true;
        records.header_size = walk.header_size;
        records.record_size = walk.record_size;
        records.fields = record_fields(facts.intro.layout, head, facts.list, placement.wide);
        records.runs.push_back({walk.header_size, walk.records, 1});
        records.whole_records = walk.records;
        return records;
    }
    const RecordLayout layout = damaged_records_layout(facts, head);
    if (!layout.found) {
        records.why_not = "the field list does not tell where the records lie";
        return records;
    }
    records.found = true;
    records.header_size = layout.header_size;
    records.record_size = layout.record_size;
    records.fields = layout.fields;
    if (facts.stretches) {
        take_stretches(records, *facts.stretches);
        return records;
    }
    take_stretches(records, find_stretches(source, layout.header_size, layout.record_size, layout.fields,
                                             facts.intro.record_count));
    return records;
}

std::string left_out_words(const std::vector<Stretch>& stretches)
{
    std::string words;
    std::int64_t records = 0;
    for (const Stretch& s : stretches) {
        records += s.records;
    }
    words = records == 1 ? "record " : "records ";
    for (std::size_t k = 0; k < stretches.size() && k < NAMED_STRETCHES; ++k) {
        const Stretch& s = stretches[k];
        if (k > 0) {
            words += k + 1 == stretches.size() ? " and " : ", ";
        }
        words += grouped(s.first_record + 1);
        if (s.records > 1) {
            words += " to " + grouped(s.first_record + s.records);
        }
    }
    if (stretches.size() > NAMED_STRETCHES) {
        words += " and " + counted(static_cast<std::int64_t>(stretches.size() - NAMED_STRETCHES), "more stretch",
                                   "more stretches");
    }
    return words;
}

}  // namespace tabkit
