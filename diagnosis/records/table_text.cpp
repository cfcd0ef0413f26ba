/*
 * Samples a table's character values into one string by reading a run of records in a single call
 * and walking them in memory; a layout without usable fields and a failed read both give empty
 * text, so only the source's problem tells them apart.
 */
#include "table_text.h"

#include <algorithm>

namespace tabkit {

std::string gather_text(TableSource& source, const TextLayout& layout)
{
    std::string text;
    if (!layout.found || layout.record_size == 0 || layout.records == 0) {
        return text;
    }
    std::vector<const RecordField*> character;
    for (const RecordField& field : layout.fields) {
        // A field running past the record would read into the next one, or past the buffer in the
        // last.
        if ((field.type == 'C' || field.type == 'V') && field.offset + field.length <= layout.record_size) {
            character.push_back(&field);
        }
    }
    if (character.empty()) {
        return text;
    }
    // At 100 bytes a record this takes 65536 / 100 = 655 records; a record wider than the sample
    // divides to 0, raised to 1.
    const std::int64_t records =
        std::min<std::int64_t>(layout.records, std::max<std::int64_t>(1, TEXT_SAMPLE_BYTES / layout.record_size));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(records * layout.record_size));
    if (!read_source(source, layout.header_size, bytes, "Unable to read records from -> ")) {
        return text;
    }
    // The limit is tested between records, so the text can pass it by one record's values.
    for (std::int64_t r = 0; r < records && text.size() < TEXT_SAMPLE_CHARACTERS; ++r) {
        const std::uint8_t* record = bytes.data() + r * layout.record_size;
        if (record[0] != ' ' && record[0] != '*') {
            continue;  // a damaged record's bytes are no evidence of its text
        }
        for (const RecordField* field : character) {
            std::size_t length = field->length;
            const std::uint8_t* value = record + field->offset;
            while (length > 0 && (value[length - 1] == ' ' || value[length - 1] == 0)) {
                --length;
            }
            if (length > 0) {
                text.append(reinterpret_cast<const char*>(value), length);
                text.push_back('\n');
            }
        }
    }
    return text;
}

}  // namespace tabkit
