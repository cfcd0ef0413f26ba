// One table exported: judged as tabcheck judges it, its whole records read
// at the layout the judgement finds, each value as its type, written to the
// output; what was left out said in a line, and listed in the rejects and
// problems files where they are asked for. The table is only read.
#pragma once

#include <string>

#include "export_output.h"

namespace tabkit {

struct ExportSettings {
    ExportFormat format = ExportFormat::csv;
    bool crlf = false;
    bool keep_blanks = false;
    bool deleted = false;  // deleted records exported too, with a _deleted column
    bool force = false;    // an output that is there is replaced
    std::string rejects;   // the file for the stretches left out, or empty
    std::string problems;  // the file for the values that do not read as their type, or empty
};

// Exports the table `name` (its file name found already) to `out`, "-" for
// standard output. Gives the status: 0 every record and value exported, 1
// records left out or values exported as null, 2 a problem reported on
// standard error (the table could not be read, an output not written).
int export_table(const std::string& name, const std::string& out, const ExportSettings& settings);

// The SQLite table's name: the table's file name without its folder and extension.
std::string table_stem(const std::string& name);

}  // namespace tabkit
