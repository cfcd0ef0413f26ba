// The two files of a run, held by the program's main routine and passed to
// each step that reads or writes them.
#pragma once

#include <cstdio>
#include <string>

namespace tabkit {

// Each program closes the file it writes first.
enum class CloseOrder { damaged_first, partner_first };

struct FilePair {
    std::FILE* damaged = nullptr;  // the bad file, first argument
    std::FILE* partner = nullptr;  // the good file (tabmend) or the output file (tabglean)
    CloseOrder close_order = CloseOrder::damaged_first;
};

// The file the argument names (table_file_name), opened in `mode` as the
// pair's damaged (bad) file or ending the run; gives the name it opened.
std::string open_damaged(FilePair& files, const char* argument, const char* mode);

// The same for the partner file.
std::string open_partner(FilePair& files, const char* argument, const char* mode);

// Closes both files in the pair's order; the results are not examined, since
// the writes that matter were checked where they were made. A fatal report
// leaves them to the end of the process, which closes them all.
void close_files(FilePair& files);

}  // namespace tabkit
