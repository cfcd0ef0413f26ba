// One table's check: its page on standard output, its warnings and problems on
// standard error, and its status. A table that cannot be read is reported and
// ends only its own check, so that a run goes on to the next table.
#pragma once

#include <cstdint>
#include <string>

namespace tabkit {

// 0: sound; 1: something is wrong with it; 2: it could not be checked.
// `pages` counts the pages printed so far; an empty line parts each from the last.
// `show`: the records to show from each end (--show), -1 for none.
int check_table(const std::string& argument, int& pages, std::int64_t show = -1);

}  // namespace tabkit
