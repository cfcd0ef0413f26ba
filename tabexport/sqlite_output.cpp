/*
 * Writes an export into a SQLite database through one connection and one prepared INSERT, both
 * kept in ExportOutput between calls. begin_sqlite opens the file, starts the transaction, creates
 * the table and prepares the statement; sqlite_row runs it once for a record; end_sqlite commits
 * and closes. A step that fails sets the failure and its reason and returns false. After a failed
 * begin or row the connection may still be open, and abandon_sqlite releases it.
 */
#include "sqlite_output.h"

#include <cstdlib>

#include <sqlite3.h>

namespace tabkit {

namespace {

// Has to run before any other call on the connection, because sqlite3_errmsg describes the most
// recent one. A null handle means SQLite could not even allocate the connection. The constant
// false lets callers chain it behind a failed test.
bool note_failure(ExportOutput& output)
{
    output.failed = true;
    output.why = output.database != nullptr ? sqlite3_errmsg(output.database) : "out of memory";
    return false;
}

// Names cannot be bound as parameters, so they go into the statement text. Doubling an inner quote
// keeps it part of the name: a"b becomes "a""b".
std::string quoted_name(const std::string& name)
{
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

const char* type_name(ColumnType type)
{
    switch (type) {
    case ColumnType::text: return "TEXT";
    case ColumnType::integer: return "INTEGER";
    case ColumnType::numeric: return "NUMERIC";
    case ColumnType::real: return "REAL";
    case ColumnType::blob: return "BLOB";
    }
    return "TEXT";
}

bool run(ExportOutput& output, const std::string& statement)
{
    return sqlite3_exec(output.database, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ||
           note_failure(output);
}

int bind_value(sqlite3_stmt* insert, int at, const ExportValue& value)
{
    switch (value.kind) {
    case ExportKind::null: return sqlite3_bind_null(insert, at);
    case ExportKind::logical: return sqlite3_bind_int(insert, at, value.text == "true" ? 1 : 0);
    case ExportKind::number: {
        // A whole number as an integer; one a double keeps to its last digit
        // as a double, which gives those digits back; any other as its text.
        if (value.integer && significant_digits(value.text) <= 18) {
            // Any number of 18 digits fits in 64 bits, whose largest value, 9223372036854775807,
            // has 19; past that strtoll would clamp.
            return sqlite3_bind_int64(insert, at, std::strtoll(value.text.c_str(), nullptr, 10));
        }
        if (significant_digits(value.text) <= 15) {
            return sqlite3_bind_double(insert, at, std::strtod(value.text.c_str(), nullptr));
        }
        break;
    }
    case ExportKind::bytes:
        // The explicit size keeps zero bytes inside the value, and SQLITE_TRANSIENT makes SQLite
        // take its own copy, so the value need not outlive the call.
        return sqlite3_bind_blob64(insert, at, value.text.data(), value.text.size(), SQLITE_TRANSIENT);
    default: break;
    }
    return sqlite3_bind_text64(insert, at, value.text.data(), value.text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

bool sqlite_available()
{
    return true;
}

int sqlite_column_limit()
{
    // Asked of a database in memory: the limit is the library's, not a file's.
    sqlite3* database = nullptr;
    int limit = 2000;
    if (sqlite3_open(":memory:", &database) == SQLITE_OK) {
        // A limit of -1 only asks for the current value and changes nothing.
        limit = sqlite3_limit(database, SQLITE_LIMIT_COLUMN, -1);
    }
    // A failed open can still hand back a connection, so it is closed either way; closing null
    // does nothing.
    sqlite3_close(database);
    return limit;
}

bool begin_sqlite(ExportOutput& output, const std::string& name, const std::string& table)
{
    if (sqlite3_open_v2(name.c_str(), &output.database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        return note_failure(output);
    }
    // The file is new and renamed into place once whole: no journal needed.
    std::string create = "CREATE TABLE " + quoted_name(table) + " (\"_record\" INTEGER";
    // One placeholder for each column, in the order of the CREATE and of the binds in sqlite_row.
    // Two table columns plus the deleted column give VALUES (?, ?, ?, ?).
    std::string insert = "INSERT INTO " + quoted_name(table) + " VALUES (?";
    if (output.deleted_column) {
        create += ", \"_deleted\" INTEGER";
        insert += ", ?";
    }
    for (const ExportColumn& column : output.columns) {
        create += ", " + quoted_name(column.name) + " " + type_name(column.type);
        insert += ", ?";
    }
    create += ")";
    insert += ")";
    // The order matters: the journal mode cannot be switched off inside a transaction, and the
    // INSERT can only be prepared once its table exists. The chain stops at the first failure.
    return run(output, "PRAGMA journal_mode=OFF") && run(output, "PRAGMA synchronous=OFF") &&
           run(output, "BEGIN") && run(output, create) &&
           (sqlite3_prepare_v2(output.database, insert.c_str(), -1, &output.insert, nullptr) == SQLITE_OK ||
            note_failure(output));
}

bool sqlite_row(ExportOutput& output, std::int64_t record, bool deleted, const std::vector<ExportValue>& values)
{
    sqlite3_stmt* insert = output.insert;
    int at = 1;
    // Parameters count from 1. Once a bind fails, the remaining ones and the step are skipped.
    bool bound = sqlite3_bind_int64(insert, at++, record) == SQLITE_OK;
    if (output.deleted_column) {
        bound = bound && sqlite3_bind_int(insert, at++, deleted ? 1 : 0) == SQLITE_OK;
    }
    for (const ExportValue& value : values) {
        bound = bound && bind_value(insert, at++, value) == SQLITE_OK;
    }
    const bool done = bound && sqlite3_step(insert) == SQLITE_DONE;
    // Readies the statement for the next row. After a failed step the reset reports the same error
    // again, so note_failure still finds its message.
    sqlite3_reset(insert);
    return done || note_failure(output);
}

bool end_sqlite(ExportOutput& output)
{
    // The statement goes first, because sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(output.insert);
    output.insert = nullptr;
    if (!run(output, "COMMIT")) {
        abandon_sqlite(output);
        return false;
    }
    if (sqlite3_close(output.database) != SQLITE_OK) {
        note_failure(output);
        // A refused close leaves the connection open; sqlite3_close_v2 lets SQLite free it once
        // nothing uses it any more.
        sqlite3_close_v2(output.database);
        output.database = nullptr;
        return false;
    }
    output.database = nullptr;
    return true;
}

void abandon_sqlite(ExportOutput& output)
{
    // Nothing was opened, or the export has already ended, so calling this again does no harm.
    if (output.database == nullptr) {
        return;
    }
    sqlite3_finalize(output.insert);
    output.insert = nullptr;
    sqlite3_exec(output.database, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(output.database);
    output.database = nullptr;
}

}  // namespace tabkit
