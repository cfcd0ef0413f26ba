// What the files beside a table tell: which are there, the memo file checked
// against the records, the shapes a shapefile's .shx counts, the code page its
// .cpg names.
#pragma once

#include <string>
#include <vector>

#include "code_page.h"
#include "companion_files.h"
#include "memo_check.h"
#include "shape_index.h"

namespace tabkit {

struct CompanionFacts {
    std::string table_name;            // the table's, as opened
    std::vector<CompanionFile> files;  // as found
    MemoCheck memo;                    // checked where the table has memo fields and the file is there
    // Where the file beside is of the other kind (by its extension): it read
    // as the kind the version byte calls for.
    MemoCheck memo_as_called_for;
    ShapeIndex shapes;                 // found where NAME.shx is there
    std::string code_page_file;        // the .cpg beside it, or empty
    CodePageFile code_page;
};

}  // namespace tabkit
