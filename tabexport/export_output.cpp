#include "export_output.h"

#include <cerrno>
#include <charconv>

#include "sqlite_output.h"

namespace tabkit {

namespace {

// The rows go out a block at a time: one write for many rows.
constexpr std::size_t ROWS_BLOCK = std::size_t{1} << 20;

bool put_rows(ExportOutput& output)
{
    if (std::fwrite(output.line.data(), 1, output.line.size(), output.file) != output.line.size()) {
        output.failed = true;
        output.error = errno;
        return false;
    }
    output.line.clear();
    return true;
}

bool put_line(ExportOutput& output)
{
    return output.line.size() < ROWS_BLOCK || put_rows(output);
}

// What CSV and JSON Lines write for a value: its text, or base64 for bytes.
const std::string& shown_text(const ExportValue& value, std::string& scratch)
{
    if (value.kind == ExportKind::bytes) {
        scratch = base64(value.text);
        return scratch;
    }
    return value.text;
}

void csv_row(ExportOutput& output, std::int64_t record, bool deleted, const std::vector<ExportValue>& values)
{
    std::string& line = output.line;
    char number[24];
    line.append(number, std::to_chars(std::begin(number), std::end(number), record).ptr);
    if (output.deleted_column) {
        line += deleted ? ",true" : ",false";
    }
    std::string scratch;
    for (const ExportValue& value : values) {
        line += ',';
        if (value.kind == ExportKind::text || value.kind == ExportKind::bytes) {
            append_csv_field(line, shown_text(value, scratch));
        } else if (value.kind != ExportKind::null) {
            line += value.text;  // numbers, dates, logicals: nothing in them to quote
        }
    }
    line += output.crlf ? "\r\n" : "\n";
}

void json_row(ExportOutput& output, std::int64_t record, bool deleted, const std::vector<ExportValue>& values)
{
    std::string& line = output.line;
    line += "{\"_record\":";
    line += std::to_string(record);
    if (output.deleted_column) {
        line += deleted ? ",\"_deleted\":true" : ",\"_deleted\":false";
    }
    std::string scratch;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const ExportValue& value = values[k];
        line += ',';
        append_json_string(line, output.columns[k].name);
        line += ':';
        switch (value.kind) {
        case ExportKind::null: line += "null"; break;
        case ExportKind::logical: line += value.text; break;
        case ExportKind::number:
            // A JSON reader takes a number into a double: one of more digits than a double keeps goes as text.
            if (significant_digits(value.text) <= 15) {
                line += value.text;
            } else {
                append_json_string(line, value.text);
            }
            break;
        default: append_json_string(line, shown_text(value, scratch)); break;
        }
    }
    line += "}\n";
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

void append_csv_field(std::string& line, const std::string& text)
{
    // Quoted only where a comma, a quote or a line end would break the row;
    // empty text quoted, so that it differs from a null.
    bool quote = text.empty();
    for (std::size_t k = 0; k < text.size() && !quote; ++k) {
        const char c = text[k];
        quote = c == ',' || c == '"' || c == '\r' || c == '\n';
    }
    if (!quote) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        if (c == '"') {
            line += '"';
        }
        line += c;
    }
    line += '"';
}

void append_json_string(std::string& line, const std::string& text)
{
    static constexpr char HEX[] = "0123456789abcdef";
    line += '"';
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        switch (c) {
        case '"': line += "\\\""; break;
        case '\\': line += "\\\\"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        case '\t': line += "\\t"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                line += "\\u00";
                line += HEX[byte >> 4];
                line += HEX[byte & 15];
            } else {
                line += c;
            }
        }
    }
    line += '"';
}

bool begin_output(ExportOutput& output, const std::string& name, const std::string& table)
{
    switch (output.format) {
    case ExportFormat::csv: {
        output.line = "_record";
        if (output.deleted_column) {
            output.line += ",_deleted";
        }
        for (const ExportColumn& column : output.columns) {
            output.line += ',';
            append_csv_field(output.line, column.name);
        }
        output.line += output.crlf ? "\r\n" : "\n";
        return put_rows(output);
    }
    case ExportFormat::jsonl: return true;
    case ExportFormat::sqlite: return begin_sqlite(output, name, table);
    }
    return false;
}

bool write_row(ExportOutput& output, std::int64_t record, bool deleted, const std::vector<ExportValue>& values)
{
    if (output.failed) {
        return false;
    }
    switch (output.format) {
    case ExportFormat::csv: csv_row(output, record, deleted, values); return put_line(output);
    case ExportFormat::jsonl: json_row(output, record, deleted, values); return put_line(output);
    case ExportFormat::sqlite: return sqlite_row(output, record, deleted, values);
    }
    return false;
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
