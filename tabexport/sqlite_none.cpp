// A build without SQLite: an sqlite export is refused before anything is written.
#include "sqlite_output.h"

namespace tabkit {

bool sqlite_available()
{
    return false;
}

int sqlite_column_limit()
{
    return 0;
}

bool begin_sqlite(ExportOutput& output, const std::string&, const std::string&)
{
    output.failed = true;
    output.why = "this build has no SQLite";
    return false;
}

bool sqlite_row(ExportOutput& output, std::int64_t, bool, const std::vector<ExportValue>&)
{
    output.failed = true;
    return false;
}

bool end_sqlite(ExportOutput& output)
{
    output.failed = true;
    return false;
}

void abandon_sqlite(ExportOutput&) {}

}  // namespace tabkit
