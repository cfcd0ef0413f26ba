#include "export_output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "sqlite_output.h"

namespace tabkit {

namespace {

// The rows go out a block at a time: one write for many rows, the block
// small enough to stay in the cache.
constexpr std::size_t ROWS_BLOCK = std::size_t{256} << 10;
// The record's number, the deleted column, the line's end.
constexpr std::size_t ROW_FRAME = 64;

// What a byte of text asks of each format.
constexpr std::uint8_t CSV_QUOTE = 1;    // a comma, a quote or a line end: the field is quoted
constexpr std::uint8_t JSON_ESCAPE = 2;  // a quote, a backslash or a control character
constexpr std::uint8_t NOT_ASCII = 4;    // read through the code page

constexpr std::array<std::uint8_t, 256> byte_classes()
{
    std::array<std::uint8_t, 256> classes{};
    for (std::size_t b = 0; b < 256; ++b) {
        if (b == ',' || b == '"' || b == '\r' || b == '\n') {
            classes[b] |= CSV_QUOTE;
        }
        if (b == '"' || b == '\\' || b < 0x20 || b == 0x7F) {
            classes[b] |= JSON_ESCAPE;
        }
        if (b >= 0x80) {
            classes[b] |= NOT_ASCII;
        }
    }
    return classes;
}

constexpr std::array<std::uint8_t, 256> BYTE_CLASSES = byte_classes();

constexpr std::uint64_t ONES = 0x0101010101010101;
constexpr std::uint64_t HIGHS = 0x8080808080808080;

// A byte of the eight is below `limit` (at most 0x80), or has its high bit set.
constexpr std::uint64_t below(std::uint64_t word, std::uint8_t limit)
{
    return (word - ONES * limit) & ~word & HIGHS;
}

constexpr std::uint64_t equal(std::uint64_t word, std::uint8_t byte)
{
    return below(word ^ (ONES * byte), 1);
}

// Eight bytes of plain text: none a control character, a comma, a quote, a
// backslash, DEL or past ASCII.
constexpr bool plain_word(std::uint64_t word)
{
    return ((word & HIGHS) | below(word, 0x20) | equal(word, ',') | equal(word, '"') | equal(word, '\\') |
            equal(word, 0x7F)) == 0;
}

std::uint8_t classes_of(std::string_view text)
{
    // Eight bytes at a time: most text has nothing in it that needs a look.
    std::size_t k = 0;
    for (std::uint64_t word = 0; k + 8 <= text.size(); k += 8) {
        std::memcpy(&word, text.data() + k, 8);
        if (!plain_word(word)) {
            break;
        }
    }
    std::uint8_t classes = 0;
    for (; k < text.size(); ++k) {
        classes |= BYTE_CLASSES[static_cast<std::uint8_t>(text[k])];
    }
    return classes;
}

bool put_rows(ExportOutput& output)
{
    if (output.used > 0 && std::fwrite(output.block.get(), 1, output.used, output.file) != output.used) {
        output.failed = true;
        output.error = errno;
        return false;
    }
    output.used = 0;
    return true;
}

// Room for `size` more bytes in the block: what is in it goes out first
// where it has too little, and the block grows for a row bigger than it.
bool make_room(ExportOutput& output, std::size_t size)
{
    if (output.used + size <= output.block_size) {
        return true;
    }
    if (!put_rows(output)) {
        return false;
    }
    if (size > output.block_size) {
        output.block_size = std::max(size, 2 * output.block_size);
        output.block = std::make_unique_for_overwrite<char[]>(output.block_size);
    }
    return true;
}

char* block_end(ExportOutput& output)
{
    return output.block.get() + output.used;
}

void advance_to(ExportOutput& output, const char* end)
{
    output.used = static_cast<std::size_t>(end - output.block.get());
}

// What stands before a value: a comma, or JSON's key.
void put_separator(ExportOutput& output, std::size_t column, char*& out)
{
    if (output.format == ExportFormat::csv) {
        *out++ = ',';
        return;
    }
    const std::string& key = output.keys[column];
    out = std::copy(key.begin(), key.end(), out);
}

void put_null(const ExportOutput& output, char*& out)
{
    if (output.format == ExportFormat::jsonl) {
        out = std::copy_n("null", 4, out);
    }
}

// A number JSON takes into a double: one of more digits than a double keeps
// goes as text.
void quote_long_number(char* from, char*& out)
{
    if (significant_digits(std::string_view(from, static_cast<std::size_t>(out - from))) > 15) {
        std::memmove(from + 1, from, static_cast<std::size_t>(out - from));
        *from = '"';
        ++out;
        *out++ = '"';
    }
}

// What a value's text takes at most as the format writes it: a memo's may be
// large, so the room asked for is no more than it needs.
std::size_t written_size(const ExportOutput& output, std::string_view text)
{
    std::size_t size = text.size() + 4;  // quotes, or those of a long number
    for (const char c : text) {
        const std::uint8_t classes = BYTE_CLASSES[static_cast<std::uint8_t>(c)];
        if (output.format == ExportFormat::csv) {
            size += c == '"' ? 1 : 0;
        } else if ((classes & JSON_ESCAPE) != 0) {
            size += 5;  // \u00XX at most
        }
    }
    return size;
}

// Text already UTF-8 (or made so in `scratch`) as the format writes it.
void put_text(ExportOutput& output, std::string_view text, std::uint8_t classes, char*& out)
{
    if (output.format == ExportFormat::jsonl) {
        if ((classes & JSON_ESCAPE) == 0) {
            *out++ = '"';
            out = std::copy(text.begin(), text.end(), out);
            *out++ = '"';
            return;
        }
        write_json_string(out, text);
        return;
    }
    if ((classes & CSV_QUOTE) == 0 && !text.empty()) {
        out = std::copy(text.begin(), text.end(), out);
        return;
    }
    write_csv_field(out, text);
}

// The record's number in digits: one more than the last counted on from its
// digits, any other written anew.
const char* record_digits(ExportOutput& output, std::int64_t record)
{
    char* digits = output.record_digits;
    std::size_t k = output.record_length;
    if (record != output.record + 1 || record <= 0) {
        output.record_length = static_cast<std::size_t>(std::to_chars(digits, digits + 20, record).ptr - digits);
    } else {
        for (; k > 0 && digits[k - 1] == '9'; --k) {
            digits[k - 1] = '0';
        }
        if (k > 0) {
            ++digits[k - 1];
        } else {
            std::memmove(digits + 1, digits, output.record_length++);
            digits[0] = '1';
        }
    }
    output.record = record;
    return digits;
}

}  // namespace

std::string base64(const std::string& bytes)
{
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << 16;
        if (left > 1) {
            group |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
        }
        if (left > 2) {
            group |= static_cast<std::uint8_t>(bytes[i + 2]);
        }
        text += DIGITS[group >> 18 & 63];
        text += DIGITS[group >> 12 & 63];
        text += left > 1 ? DIGITS[group >> 6 & 63] : '=';
        text += left > 2 ? DIGITS[group & 63] : '=';
    }
    return text;
}

void write_csv_field(char*& out, std::string_view text)
{
    // Quoted only where a comma, a quote or a line end would break the row;
    // empty text quoted, so that it differs from a null.
    if (!text.empty() && (classes_of(text) & CSV_QUOTE) == 0) {
        out = std::copy(text.begin(), text.end(), out);
        return;
    }
    *out++ = '"';
    for (const char c : text) {
        if (c == '"') {
            *out++ = '"';
        }
        *out++ = c;
    }
    *out++ = '"';
}

void write_json_string(char*& out, std::string_view text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    *out++ = '"';
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if ((BYTE_CLASSES[byte] & JSON_ESCAPE) == 0) {
            *out++ = c;
            continue;
        }
        *out++ = '\\';
        switch (c) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\n': *out++ = 'n'; break;
        case '\r': *out++ = 'r'; break;
        case '\t': *out++ = 't'; break;
        default:
            out = std::copy_n("u00", 3, out);
            *out++ = HEX[byte >> 4];
            *out++ = HEX[byte & 15];
        }
    }
    *out++ = '"';
}

void append_csv_field(std::string& line, const std::string& text)
{
    const std::size_t before = line.size();
    line.resize(before + 2 * text.size() + 2);
    char* out = line.data() + before;
    write_csv_field(out, text);
    line.resize(static_cast<std::size_t>(out - line.data()));
}

void append_json_string(std::string& line, const std::string& text)
{
    const std::size_t before = line.size();
    line.resize(before + 6 * text.size() + 2);
    char* out = line.data() + before;
    write_json_string(out, text);
    line.resize(static_cast<std::size_t>(out - line.data()));
}

bool begin_output(ExportOutput& output, const std::string& name, const std::string& table)
{
    if (output.format == ExportFormat::sqlite) {
        return begin_sqlite(output, name, table);
    }
    output.block_size = ROWS_BLOCK;
    output.block = std::make_unique_for_overwrite<char[]>(output.block_size);
    output.used = 0;
    output.row_room = ROW_FRAME;
    std::string header = "_record";
    if (output.deleted_column) {
        header += ",_deleted";
    }
    for (const ExportColumn& column : output.columns) {
        header += ',';
        append_csv_field(header, column.name);
        std::string key = ",";
        append_json_string(key, column.name);
        key += ':';
        // Text at most six bytes a byte (a control character as \u00XX), and quotes.
        output.row_room += (output.format == ExportFormat::csv ? 1 : key.size()) + 6 * std::size_t{column.length} +
                           VALUE_ROOM + 2;
        output.keys.push_back(std::move(key));
    }
    if (output.format == ExportFormat::jsonl) {
        return true;
    }
    header += output.crlf ? "\r\n" : "\n";
    if (!make_room(output, header.size())) {
        return false;
    }
    advance_to(output, std::copy(header.begin(), header.end(), block_end(output)));
    return put_rows(output);
}

bool begin_row(ExportOutput& output, std::int64_t record, bool deleted)
{
    if (output.failed || !make_room(output, output.row_room)) {
        return false;
    }
    char* out = block_end(output);
    if (output.format == ExportFormat::jsonl) {
        out = std::copy_n("{\"_record\":", 11, out);
    }
    const char* digits = record_digits(output, record);
    out = std::copy_n(digits, output.record_length, out);
    if (output.deleted_column) {
        const std::string_view column = output.format == ExportFormat::csv ? (deleted ? ",true" : ",false")
                                                                           : (deleted ? ",\"_deleted\":true" : ",\"_deleted\":false");
        out = std::copy(column.begin(), column.end(), out);
    }
    advance_to(output, out);
    return true;
}

PutValue put_field_value(ExportOutput& output, std::size_t column, char type, std::span<const std::uint8_t> bytes,
                         const TextForm& form)
{
    if (type != 'C' && type != 'N' && type != 'F' && type != 'D' && type != 'L') {
        return PutValue::other;
    }
    char* out = block_end(output);
    put_separator(output, column, out);
    char* const value = out;
    ValueShape shape = ValueShape::good;
    switch (type) {
    case 'N':
    case 'F': {
        bool integer = false;
        shape = number_text(bytes, out, integer);
        if (shape == ValueShape::good && output.format == ExportFormat::jsonl) {
            quote_long_number(value, out);
        }
        break;
    }
    case 'D':
    case 'L': {
        const bool date = type == 'D';
        shape = date ? date_text(bytes, out) : logical_text(bytes, out);
        if (shape == ValueShape::good && date && output.format == ExportFormat::jsonl) {
            std::memmove(value + 1, value, static_cast<std::size_t>(out - value));
            *value = '"';
            ++out;
            *out++ = '"';
        }
        break;
    }
    default: {
        const std::span<const std::uint8_t> kept = text_bytes(bytes, form.keep_blanks);
        if (kept.empty()) {
            shape = ValueShape::blank;
            break;
        }
        std::string_view text(reinterpret_cast<const char*>(kept.data()), kept.size());
        std::uint8_t classes = classes_of(text);
        if ((classes & NOT_ASCII) != 0) {
            output.scratch.clear();
            append_as_utf8(text, form.encoding, output.scratch);
            text = output.scratch;
            classes = classes_of(text);  // a double-byte page's second bytes may look like ASCII
        }
        put_text(output, text, classes, out);
        break;
    }
    }
    if (shape != ValueShape::good) {
        put_null(output, out);
    }
    advance_to(output, out);
    return shape == ValueShape::good ? PutValue::written : shape == ValueShape::blank ? PutValue::null : PutValue::bad;
}

bool put_value(ExportOutput& output, std::size_t column, const ExportValue& value)
{
    std::string_view text = value.text;
    if (value.kind == ExportKind::bytes) {
        output.scratch = base64(value.text);
        text = output.scratch;
    }
    // Room for this value as written and for the rest of the row's, as begin_row made.
    if (output.failed || !make_room(output, output.keys[column].size() + written_size(output, text) + output.row_room)) {
        return false;
    }
    char* out = block_end(output);
    put_separator(output, column, out);
    switch (value.kind) {
    case ExportKind::null: put_null(output, out); break;
    case ExportKind::text:
    case ExportKind::bytes:
        put_text(output, text, classes_of(text), out);
        break;
    case ExportKind::number: {
        char* const from = out;
        out = std::copy(text.begin(), text.end(), out);
        if (output.format == ExportFormat::jsonl) {
            quote_long_number(from, out);
        }
        break;
    }
    case ExportKind::logical: out = std::copy(text.begin(), text.end(), out); break;
    default:
        // Dates and times: nothing in them to quote in CSV.
        if (output.format == ExportFormat::jsonl) {
            write_json_string(out, text);
        } else {
            out = std::copy(text.begin(), text.end(), out);
        }
        break;
    }
    advance_to(output, out);
    return true;
}

bool end_row(ExportOutput& output)
{
    char* out = block_end(output);
    if (output.format == ExportFormat::jsonl) {
        out = std::copy_n("}\n", 2, out);
    } else if (output.crlf) {
        out = std::copy_n("\r\n", 2, out);
    } else {
        *out++ = '\n';
    }
    advance_to(output, out);
    return true;
}

bool write_row(ExportOutput& output, std::int64_t record, bool deleted, const std::vector<ExportValue>& values)
{
    if (output.failed) {
        return false;
    }
    if (output.format == ExportFormat::sqlite) {
        return sqlite_row(output, record, deleted, values);
    }
    if (!begin_row(output, record, deleted)) {
        return false;
    }
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (!put_value(output, k, values[k])) {
            return false;
        }
    }
    return end_row(output);
}

bool end_output(ExportOutput& output)
{
    if (output.failed) {
        abandon_output(output);
        return false;
    }
    if (output.format == ExportFormat::sqlite) {
        return end_sqlite(output);
    }
    if (!put_rows(output) || std::fflush(output.file) != 0 || std::ferror(output.file) != 0) {
        output.failed = true;
        output.error = errno;
        return false;
    }
    return true;
}

void abandon_output(ExportOutput& output)
{
    if (output.format == ExportFormat::sqlite) {
        abandon_sqlite(output);
    }
}

}  // namespace tabkit
