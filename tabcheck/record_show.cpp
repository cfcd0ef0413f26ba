/*
 * Fetches the first and last records of a table and prints them decoded. shown_layout picks the
 * header size, record size and fields to read by, read_shown_records uses them to fetch the raw
 * bytes, and print_shown_records turns the bytes into text lines. The outcome travels in
 * ShownRecords: none_because holds the reason where there is no layout or no record, while a
 * failed read is noted in the source, which the caller has to look at.
 */
#include "record_show.h"

#include <cstdio>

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

// A lost start is taken ahead of a placement when both are found. With neither, or with a
// placement whose field list is not whole, found stays false and the caller shows no records.
ShownLayout shown_layout(const TableFacts& facts, std::span<const std::uint8_t> head)
{
    ShownLayout shown;
    const LostStart& lost = facts.lost_start;
    if (lost.found) {
        // The lost fields' bytes as one field, the surviving ones as they are.
        RecordField span;
        span.name = "(lost)";
        // Byte 0 of a record is its deletion flag, so the fields begin at 1.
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

ShownRecords read_shown_records(TableSource& source, const TableFacts& facts, std::span<const std::uint8_t> head,
                                std::int64_t count)
{
    ShownRecords records;
    records.encoding = table_text_encoding(facts);
    if (records.encoding.told) {
        records.read_as = told_text(facts.told_page);
    }
    ShownLayout layout = shown_layout(facts, head);
    if (!layout.found) {
        records.none_because = "no_layout";
        return records;
    }
    records.fields = std::move(layout.fields);
    records.records = layout.records;
    if (layout.records == 0) {
        records.none_because = "no_records";
        return records;
    }
    for (const std::int64_t r : records_to_show(layout.records, count)) {
        ShownRecord record{r + 1, std::vector<std::uint8_t>(layout.record_size)};
        // r counts from 0 and the shown number from 1: with a 97-byte header and 20-byte records,
        // r = 3 is record 4, at 97 + 3 * 20 = 157.
        const std::int64_t at = layout.header_size + r * static_cast<std::int64_t>(layout.record_size);
        // A record whose read fails is dropped along with those after it; the ones already read
        // are kept.
        if (!read_source(source, at, record.bytes, "Unable to read records from -> ")) {
            break;
        }
        records.shown.push_back(std::move(record));
    }
    return records;
}

void print_shown_records(const ShownRecords& records)
{
    std::fputs("\n\tRecords ....\n", stdout);
    if (!records.read_as.empty() && records.none_because.empty()) {
        std::printf("\t  text read as %s\n", records.read_as.c_str());
    }
    if (records.none_because == "no_layout") {
        std::fputs("\t  none to show: the records line up at no layout for certain\n", stdout);
        return;
    }
    if (records.none_because == "no_records") {
        std::fputs("\t  none to show: the table holds no record\n", stdout);
        return;
    }
    for (const ShownRecord& record : records.shown) {
        std::printf("\t  record %s of %s%s\n", grouped(record.number).c_str(), grouped(records.records).c_str(),
                    record_deleted(record.bytes) ? ", deleted" : "");
        for (const std::string& line : record_lines(records.fields, record.bytes, records.encoding)) {
            std::fputs(line.c_str(), stdout);
        }
    }
}

}  // namespace tabkit
