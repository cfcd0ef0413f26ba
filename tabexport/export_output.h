// Where an export's rows go: a CSV or JSON Lines stream, or an SQLite
// database, each begun with the columns, given one row at a time, and ended;
// a write that fails is noted, with why, and every call after it does nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exported_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tabkit {

enum class ExportFormat { csv, jsonl, sqlite };

// The types SQLite columns are declared with.
enum class ColumnType { text, integer, numeric, real, blob };

struct ExportColumn {
    std::string name;
    ColumnType type = ColumnType::text;
    std::uint32_t length = 0;  // the field's, in the record
};

struct ExportOutput {
    ExportFormat format = ExportFormat::csv;
    bool crlf = false;            // CSV lines end in CR LF
    bool deleted_column = false;  // a _deleted column behind _record
    std::vector<ExportColumn> columns;  // the fields', behind those two
    std::FILE* file = nullptr;    // CSV and JSON Lines
    sqlite3* database = nullptr;
    sqlite3_stmt* insert = nullptr;
    // CSV and JSON Lines: the rows written straight into a block of bytes
    // that goes out when full; JSON Lines' keys (,"NAME":) made once.
    std::unique_ptr<char[]> block;
    std::size_t block_size = 0;
    std::size_t used = 0;
    std::size_t row_room = 0;     // what a row's values of the common types may take at most
    // The last record's number in digits: the next one is mostly one more.
    std::int64_t record = -1;
    char record_digits[24] = {};
    std::size_t record_length = 0;
    std::vector<std::string> keys;
    std::string scratch;          // a text made UTF-8 or base64 before it is written
    bool failed = false;
    int error = 0;                // errno's value where the system gave the reason
    std::string why;              // else the reason, as SQLite gives it
};

// SQLite was built in: where not, an sqlite export is refused.
bool sqlite_available();

// The most columns an SQLite table may have, as the library was built (2,000
// by default); 0 where there is no SQLite.
int sqlite_column_limit();

// The header row, or the table created inside a transaction begun; the
// database is opened at `name` (a new, empty file). `table` names the table.
bool begin_output(ExportOutput& output, const std::string& name, const std::string& table);

bool write_row(ExportOutput& output, std::int64_t record, bool deleted, const std::vector<ExportValue>& values);

// A CSV or JSON Lines row written value by value, straight from the record's
// bytes: begun, its values put in column order, ended. False where a write failed.
bool begin_row(ExportOutput& output, std::int64_t record, bool deleted);
// A C, N, F, D or L field's value, or a null where blank or bad; any other
// type is `other`, and nothing is written for it.
enum class PutValue { written, null, bad, other };
PutValue put_field_value(ExportOutput& output, std::size_t column, char type, std::span<const std::uint8_t> bytes,
                         const TextForm& form);
bool put_value(ExportOutput& output, std::size_t column, const ExportValue& value);
bool end_row(ExportOutput& output);

// The transaction committed and the database closed, or the stream flushed;
// the stream is left open for the caller to close.
bool end_output(ExportOutput& output);

// A database left unfinished closed, its transaction rolled back.
void abandon_output(ExportOutput& output);

// The bytes as base64 (RFC 4648), as CSV and JSON Lines write binary values.
std::string base64(const std::string& bytes);

// The pieces the CSV and JSON Lines rows are built of, written at `out`
// (room for six bytes a byte and two); `out` left behind them. Pure.
void write_csv_field(char*& out, std::string_view text);
void write_json_string(char*& out, std::string_view text);
void append_csv_field(std::string& line, const std::string& text);
void append_json_string(std::string& line, const std::string& text);

}  // namespace tabkit
