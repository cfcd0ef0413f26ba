/*
 * Scores a layout by reading a bounded set of records spread over the table. sample_values takes
 * the record numbers from sample_records, turns each into an offset and sums the scores
 * read_record_at gives. The numbers ascend, so the reads move forward through the source.
 */
#include "value_sample.h"

#include <string_view>

#include "flag_scan.h"

namespace tabkit {

std::vector<std::int64_t> sample_records(std::int64_t records)
{
    std::vector<std::int64_t> chosen;
    if (records <= VALUE_SAMPLE_RECORDS) {
        for (std::int64_t r = 0; r < records; ++r) {
            chosen.push_back(r);
        }
        return chosen;
    }
    // A third from the start, a third spread between, a third from the end.
    const std::int64_t part = VALUE_SAMPLE_RECORDS / 3;
    for (std::int64_t r = 0; r < part; ++r) {
        chosen.push_back(r);
    }
    const std::int64_t between = records - 2 * part;
    for (std::int64_t k = 0; k < part; ++k) {
        // With 1000 records part is 80 and between 840: k = 1 gives 90 and k = 79 gives 80 + 829 =
        // 909, short of the last part's 920. Above 240 records between is larger than part, so no
        // number repeats.
        chosen.push_back(part + between * k / part);
    }
    for (std::int64_t r = records - part; r < records; ++r) {
        chosen.push_back(r);
    }
    return chosen;
}

RecordReading read_record_at(TableSource& source, std::int64_t offset, std::uint32_t record_size,
                             const std::vector<RecordField>& fields)
{
    RecordReading reading;
    // A record outside the source gives the same empty reading as a failed read: no flag, nothing
    // checked.
    if (offset < 0 || offset + record_size > source.size) {
        return reading;
    }
    std::vector<std::uint8_t> record(record_size);
    if (!read_source(source, offset, record, "Unable to read records from -> ")) {
        return reading;
    }
    reading.flag = record[0] == IN_USE_FLAG || record[0] == DELETED_FLAG;
    score_record(fields, record, reading.values);
    return reading;
}

ValueScore sample_values(TableSource& source, std::int64_t first, std::uint32_t record_size, std::int64_t records,
                         const std::vector<RecordField>& fields)
{
    ValueScore score;
    bool telling = false;
    for (const RecordField& field : fields) {
        // These letters must match the types check_value tests, or a layout with checkable values
        // would go unread.
        telling = telling || std::string_view("NFDLMGP").find(field.type) != std::string_view::npos;
    }
    if (!telling) {
        return score;  // no type whose values could fail: nothing to read
    }
    for (const std::int64_t r : sample_records(records)) {
        const RecordReading reading =
            read_record_at(source, first + r * static_cast<std::int64_t>(record_size), record_size, fields);
        // After a failed read the later ones add zeros, so the score covers only the records read
        // before it.
        score.checked += reading.values.checked;
        score.parsed += reading.values.parsed;
        score.shown += reading.values.shown;
    }
    return score;
}

}  // namespace tabkit
