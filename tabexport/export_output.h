// Where an export's rows go: a CSV or JSON Lines stream, or an SQLite
// database, each begun with the columns, given one row at a time, and ended;
// a write that fails is noted, with why, and every call after it does nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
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
};

struct ExportOutput {
    ExportFormat format = ExportFormat::csv;
    bool crlf = false;            // CSV lines end in CR LF
    bool deleted_column = false;  // a _deleted column behind _record
    std::vector<ExportColumn> columns;  // the fields', behind those two
    std::FILE* file = nullptr;    // CSV and JSON Lines
    sqlite3* database = nullptr;
    sqlite3_stmt* insert = nullptr;
    std::string line;             // the row being built
    bool failed = false;
    int error = 0;                // errno's value where the system gave the reason
    std::string why;              // else the reason, as SQLite gives it
};

// SQLite was built in: where not, an sqlite export is refused.
bool sqlite_available();

// The header row, or the table created inside a transaction begun; the
// database is opened at `name` (a new, empty file). `table` names the table.
bool begin_output(ExportOutput& output, const std::string& name, const std::string& table);

bool write_row(ExportOutput& output, std::int64_t record, bool deleted, const std::vector<ExportValue>& values);

// The transaction committed and the database closed, or the stream flushed;
// the stream is left open for the caller to close.
bool end_output(ExportOutput& output);

// A database left unfinished closed, its transaction rolled back.
void abandon_output(ExportOutput& output);

// The bytes as base64 (RFC 4648), as CSV and JSON Lines write binary values.
std::string base64(const std::string& bytes);

// The pieces the CSV and JSON Lines rows are built of. Pure.
void append_csv_field(std::string& line, const std::string& text);
void append_json_string(std::string& line, const std::string& text);

}  // namespace tabkit
