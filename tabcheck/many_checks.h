// tabcheck over many tables: each operand a table or a folder walked for the
// tables under it, one line or one JSON object per table, then the closing
// line or the summary object. One process for them all: each table costs its
// opening, its head and the walk of its record flags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tabkit {

enum class CheckForm {
    brief,  // "PATH: sound" and the closing line
    json,   // JSON Lines
};

// Gives the exit status: the worst of the tables'. With JSON, each table's
// object holds its first and last `show` records (none where -1).
int check_many(const std::vector<std::string>& operands, CheckForm form, std::int64_t show);

}  // namespace tabkit
