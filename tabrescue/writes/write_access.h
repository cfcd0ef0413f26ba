// Whether a plan can be applied at all, found out before it is shown: the
// table opened for writing, and room for the undo file in its folder; and,
// right before it is applied, whether the table is still what it was made from.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "byte_changes.h"
#include "file_pair.h"
#include "file_problem.h"

namespace tabkit {

// Said where another program holds the table (a lock, or open for writing).
inline constexpr std::string_view TABLE_IN_USE = "Unable to lock, another program is using the table -> ";

// Opens the table in `mode`, unbuffered, with other writers kept out as long as
// it stays open; one that another program holds is refused (TABLE_IN_USE).
std::FILE* open_locked_table(const std::string& table, const char* mode, FileProblem& problem);

// Opens the table again, as the damaged file of `files`, for reading and writing,
// and makes sure a file can be made beside it; either failing ends the run
// with the system's reason, before a byte is changed or a plan is offered.
void open_for_rescue(FilePair& files, const std::string& table, const std::string& undo);
// The same with the failure noted, for a run that goes on to other tables.
bool open_for_rescue_noting(FilePair& files, const std::string& table, const std::string& undo, FileProblem& problem);

// The file holds what the plan was made from: the size `size`, and every
// byte the changes overwrite or remove. A read that fails is noted.
bool still_as_planned(std::FILE* file, const std::string& name, std::int64_t size, const std::vector<Change>& changes,
                      FileProblem& problem);

// Said where it does not: nothing of the plan is applied.
inline constexpr std::string_view CHANGED_SINCE_READ = "Unable to rescue, the table has changed since it was read -> ";
inline constexpr std::string_view NOTHING_APPLIED = "nothing was changed; run tabrescue again for a plan of what it holds now";

// The same, ending the run where the file has changed.
void check_still_as_planned(std::FILE* file, const std::string& name, std::int64_t size,
                            const std::vector<Change>& changes);

}  // namespace tabkit
