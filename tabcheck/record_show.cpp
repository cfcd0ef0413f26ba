#include "record_show.h"

#include <cstdio>
#include <vector>

#include "finding_report.h"
#include "record_decoding.h"
#include "record_text.h"

namespace tabkit {

namespace {

struct ShownLayout {
    bool found = false;
    std::uint32_t header_size = 0;
    std::uint32_t record_size = 0;
    std::int64_t records = 0;
    std::vector<RecordField> fields;
};

ShownLayout shown_layout(const TableFacts& facts, std::span<const std::uint8_t> head)
{
    ShownLayout shown;
    const LostStart& lost = facts.lost_start;
    if (lost.found) {
        // The lost fields' bytes as one field, the surviving ones as they are.
        RecordField span;
        span.name = "(lost)";
        span.offset = 1;
        span.length = lost.lost_bytes;
        shown = {true, lost.header_size, lost.record_size, lost.records, {span}};
        shown.fields.insert(shown.fields.end(), lost.surviving.begin(), lost.surviving.end());
        return shown;
    }
    const RecordPlacement& placement = facts.placement;
    if (placement.found && facts.list.whole) {
        shown = {true, placement.walk.header_size, placement.walk.record_size, placement.walk.records,
                 record_fields(facts.intro.layout, head, facts.list, placement.wide)};
    }
    return shown;
}

}  // namespace

void print_shown_records(TableSource& source, const TableFacts& facts, std::span<const std::uint8_t> head,
                         std::int64_t count)
{
    std::fputs("\n\tRecords ....\n", stdout);
    const ShownLayout shown = shown_layout(facts, head);
    if (!shown.found) {
        std::fputs("\t  none to show: the records line up at no layout for certain\n", stdout);
        return;
    }
    if (shown.records == 0) {
        std::fputs("\t  none to show: the table holds no record\n", stdout);
        return;
    }
    std::vector<std::uint8_t> record(shown.record_size);
    for (const std::int64_t r : records_to_show(shown.records, count)) {
        const std::int64_t at = shown.header_size + r * static_cast<std::int64_t>(shown.record_size);
        if (!read_source(source, at, record, "Unable to read records from -> ")) {
            return;
        }
        std::printf("\t  record %s of %s%s\n", grouped(r + 1).c_str(), grouped(shown.records).c_str(),
                    record_deleted(record) ? ", deleted" : "");
        for (const std::string& line : record_lines(shown.fields, record)) {
            std::fputs(line.c_str(), stdout);
        }
    }
}

}  // namespace tabkit
