// The two files of a run: the only state the steps of a run share without
// passing it.
#pragma once

#include <cstdio>

namespace tabkit {

// Each program closes the file it writes first.
enum class CloseOrder { damaged_first, partner_first };

struct FilePair {
    std::FILE* damaged = nullptr;  // the bad file, first argument
    std::FILE* partner = nullptr;  // the good file (tabmend) or the output file (tabglean)
    CloseOrder close_order = CloseOrder::damaged_first;
};

// The run's one pair: report() and close_files() reach it from every step.
extern FilePair files;

// Closes both files in the pair's order; the results are not examined, since
// the writes that matter were checked where they were made.
void close_files();

}  // namespace tabkit
