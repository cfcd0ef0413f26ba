/*
 * Runs field values through check_value and gathers those that fail. One function reads a known
 * layout to its last record, counts the failures and keeps the first few with their bytes; the
 * other samples the records of a candidate layout and decides whether the failures speak against
 * it. Both read records into their own buffer with read_source and cut each value out by its
 * field's offset and length. A value that cannot be checked is a failure in neither.
 */
#include "odd_values.h"

#include <algorithm>

#include "value_check.h"
#include "value_sample.h"

namespace tabkit {

OddValues find_odd_values(TableSource& source, const RecordWalk& walk, const std::vector<RecordField>& fields)
{
    OddValues odd;
    // The block size below divides by the record size.
    if (walk.record_size == 0) {
        return odd;
    }
    // A block of records at a time: a table of any size is read once.
    const std::int64_t per_block = std::max<std::int64_t>(1, (std::int64_t{1} << 20) / walk.record_size);
    std::vector<std::uint8_t> block;
    for (std::int64_t first = 0; first < walk.records; first += per_block) {
        // Records of 100 bytes go 10485 to a block; the last block takes what remains.
        const std::int64_t records = std::min(per_block, walk.records - first);
        block.assign(static_cast<std::size_t>(records * walk.record_size), 0);
        if (!read_source(source, walk.header_size + first * static_cast<std::int64_t>(walk.record_size), block,
                         "Unable to read records from -> ")) {
            // Findings from earlier blocks are still returned, so the count is complete only where
            // no read failed.
            return odd;
        }
        for (std::int64_t r = 0; r < records; ++r) {
            const std::span<const std::uint8_t> record(block.data() + r * walk.record_size, walk.record_size);
            for (const RecordField& field : fields) {
                if (field.offset + field.length > record.size()) {
                    break;
                }
                const auto value = record.subspan(field.offset, field.length);
                if (check_value(field, value) != ValueVerdict::fails) {
                    continue;
                }
                ++odd.count;
                // Only the examples are capped; the count goes on.
                if (odd.first.size() < ODD_VALUES_SHOWN) {
                    odd.first.push_back({first + r, field.name, std::vector<std::uint8_t>(value.begin(), value.end())});
                }
            }
        }
    }
    return odd;
}

bool failures_condemn(TableSource& source, std::int64_t first, std::uint32_t record_size, std::int64_t records,
                      const std::vector<RecordField>& fields)
{
    // Each field's failing values: the first seen, how many, whether all alike.
    struct Failing {
        std::vector<std::uint8_t> first;
        std::int64_t count = 0;
        bool alike = true;
    };
    std::vector<Failing> failing(fields.size());
    std::int64_t checked = 0;
    std::vector<std::uint8_t> record(record_size);
    for (const std::int64_t r : sample_records(records)) {
        if (!read_source(source, first + r * static_cast<std::int64_t>(record_size), record,
                         "Unable to read records from -> ")) {
            // Records that cannot be read are no evidence against the layout.
            return false;
        }
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const RecordField& field = fields[k];
            if (field.offset + field.length > record.size()) {
                break;
            }
            const std::span<const std::uint8_t> value(record.data() + field.offset, field.length);
            const ValueVerdict verdict = check_value(field, value);
            // Counts values over all fields, not records, and leaves out those without a verdict.
            checked += verdict == ValueVerdict::unchecked ? 0 : 1;
            if (verdict != ValueVerdict::fails) {
                continue;
            }
            // A control byte is in no writer's value: bytes of something else.
            if (std::any_of(value.begin(), value.end(), [](std::uint8_t b) { return b != 0 && b < 0x20; })) {
                return true;
            }
            Failing& f = failing[k];
            if (f.count == 0) {
                f.first.assign(value.begin(), value.end());
            } else if (!std::equal(value.begin(), value.end(), f.first.begin(), f.first.end())) {
                f.alike = false;
            }
            ++f.count;
        }
    }
    std::int64_t spread = 0;
    for (const Failing& f : failing) {
        // Failures that are all the same add nothing, a lone one included, but one that differs
        // makes all of its field's failures count: five times "0   ." adds 0, four times and one
        // "1  x" adds 5.
        spread += f.alike ? 0 : f.count;
    }
    ValueScore score;
    score.checked = checked;
    // Failures stored alike pass as parsed: of 200 checked, 12 failing alike and 5 spread give
    // 195.
    score.parsed = checked - spread;
    return spread > 2 && !values_agree(score);
}

}  // namespace tabkit
