// The SQLite part of an export: the database made at a new file, the table
// created and every row inserted in one transaction, so that a run that
// fails leaves no table that looks whole.
#pragma once

#include "export_output.h"

namespace tabkit {

bool begin_sqlite(ExportOutput& output, const std::string& name, const std::string& table);
bool sqlite_row(ExportOutput& output, std::int64_t record, bool deleted, const std::vector<ExportValue>& values);
bool end_sqlite(ExportOutput& output);
void abandon_sqlite(ExportOutput& output);

}  // namespace tabkit
