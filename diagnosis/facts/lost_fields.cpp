#include "lost_fields.h"

#include <algorithm>

#include "record_decoding.h"
#include "record_text.h"
#include "value_check.h"

namespace tabkit {

namespace {

// Rows enough to show every column's pattern, few enough to read fast.
constexpr std::int64_t ROWS_READ = 4000;

// The lost span of an evenly spread choice of the records, of those whole:
// records in the lost bytes hold what overwrote them.
SpanColumns read_span(TableSource& source, const LostStart& lost, std::int64_t& rows_read)
{
    SpanColumns columns;
    columns.width = lost.lost_bytes;
    const std::int64_t whole = lost.records - lost.first_whole;
    const std::int64_t rows = std::min(whole, ROWS_READ);
    std::vector<std::uint8_t> record(lost.record_size);
    for (std::int64_t k = 0; k < rows; ++k) {
        const std::int64_t r = lost.first_whole +
                               (rows == whole ? k : k * (whole - 1) / std::max<std::int64_t>(1, rows - 1));
        const std::int64_t at = lost.header_size + r * static_cast<std::int64_t>(lost.record_size);
        if (!read_source(source, at, record, "Unable to read records from -> ")) {
            break;
        }
        columns.bytes.insert(columns.bytes.end(), record.begin() + 1, record.begin() + 1 + lost.lost_bytes);
        ++columns.rows;
    }
    rows_read = static_cast<std::int64_t>(columns.rows);
    return columns;
}

// A value of the field that is not blank, from the rows read.
std::string sample_of(const SpanColumns& columns, const RecordField& field, const TextEncoding& encoding)
{
    for (std::size_t r = 0; r < columns.rows; ++r) {
        const auto row = std::span<const std::uint8_t>(columns.bytes).subspan(r * columns.width, columns.width);
        const FieldValue value = decode_value(field, row.subspan(field.offset - 1, field.length));
        if (!value.blank) {
            return value_shown(value.text, encoding);
        }
    }
    return "";
}

// A type guessed from the records read must hold for every record: a
// number, date or logical that one record's value does not read as would trip
// readers on that record, so such a field becomes C.
void retype_where_any_fails(TableSource& source, const LostStart& lost, std::vector<RebuiltField>& rebuilt)
{
    constexpr std::int64_t BLOCK_RECORDS = 4096;
    std::vector<std::uint8_t> block;
    for (std::int64_t first = 0; first < lost.records; first += BLOCK_RECORDS) {
        const std::int64_t count = std::min(BLOCK_RECORDS, lost.records - first);
        block.resize(static_cast<std::size_t>(count) * lost.record_size);
        if (!read_source(source, lost.header_size + first * static_cast<std::int64_t>(lost.record_size), block,
                         "Unable to read records from -> ")) {
            return;
        }
        for (RebuiltField& r : rebuilt) {
            for (std::int64_t k = 0; k < count && r.field.type != 'C'; ++k) {
                const auto value = std::span<const std::uint8_t>(block).subspan(
                    static_cast<std::size_t>(k) * lost.record_size + r.field.offset, r.field.length);
                if (check_value(r.field, value) == ValueVerdict::fails) {
                    r.field.type = 'C';
                    r.field.decimals = 0;
                    r.told = Inference::text;
                }
            }
        }
    }
}

// A Visual FoxPro table's four bytes that hold a control byte in some
// record are no text: a binary integer, as the table's I fields are.
void type_binary_integers(const SpanColumns& columns, std::vector<RebuiltField>& rebuilt)
{
    constexpr std::uint32_t INTEGER_BYTES = 4;
    for (RebuiltField& r : rebuilt) {
        if (r.field.type != 'C' || r.field.length != INTEGER_BYTES) {
            continue;
        }
        bool control = false;
        for (std::size_t row = 0; row < columns.rows && !control; ++row) {
            for (std::uint32_t k = 0; k < INTEGER_BYTES && !control; ++k) {
                const std::uint8_t c = columns.at(row, r.field.offset - 1 + k);
                control = c > 0 && c < 0x20;
            }
        }
        if (control) {
            r.field.type = 'I';
            r.told = Inference::values;
        }
    }
}

}  // namespace

RebuiltFields rebuild_lost_fields(TableSource& source, const TableFacts& facts)
{
    RebuiltFields found;
    const LostStart& lost = facts.lost_start;
    const SpanColumns columns = read_span(source, lost, found.rows_read);
    if (failed(source.problem)) {
        return found;
    }
    const std::vector<InferredField> inferred = infer_fields(columns, lost.lost);
    for (std::size_t k = 0; k < inferred.size(); ++k) {
        RebuiltField rebuilt;
        rebuilt.field.name = "LOST_" + std::to_string(k + 1);
        rebuilt.field.type = inferred[k].type;
        rebuilt.field.offset = 1 + inferred[k].start;
        rebuilt.field.length = inferred[k].length;
        rebuilt.field.decimals = inferred[k].decimals;
        rebuilt.told = inferred[k].told;
        rebuilt.sample = sample_of(columns, rebuilt.field, table_text_encoding(facts));
        found.fields.push_back(rebuilt);
    }
    if (lost.backlink) {
        type_binary_integers(columns, found.fields);
        for (RebuiltField& rebuilt : found.fields) {
            rebuilt.sample = sample_of(columns, rebuilt.field, table_text_encoding(facts));
        }
    }
    if (!found.fields.empty() && (lost.records > found.rows_read || lost.first_whole > 0)) {
        retype_where_any_fails(source, lost, found.fields);
        if (failed(source.problem)) {
            return found;
        }
        for (RebuiltField& rebuilt : found.fields) {
            rebuilt.sample = sample_of(columns, rebuilt.field, table_text_encoding(facts));
        }
    }
    return found;
}

}  // namespace tabkit
