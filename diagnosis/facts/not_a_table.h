// Files that are no dBASE table at all (an empty file, a text, a picture): no
// field descriptor where a header has its first one, no record starts at a
// steady pace, and, in a file too small to show that pace for certain, no
// version byte either.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "table_facts.h"
#include "table_source.h"

namespace tabkit {

// How every report of a file that is no table begins, its reason in the parentheses.
inline constexpr std::string_view NO_TABLE_REPORT = "Unable to check: not a dBASE table (";
inline constexpr std::string_view EMPTY_FILE = "Unable to check: not a dBASE table (it is empty) -> ";
inline constexpr std::string_view TEXT_FILE = "Unable to check: not a dBASE table (it holds text) -> ";
inline constexpr std::string_view NO_TABLE =
    "Unable to check: not a dBASE table (no fields, no records) -> ";

// A slot where a header's first one lies that reads as a field descriptor
// would: a name of letters, digits and underscores ended by a NUL, and a type
// some version defines.
bool first_descriptor_credible(std::span<const std::uint8_t> head);

// Record starts at a steady pace in the first or the last MiB of the file: a
// blank or "*" at nearly every one of them, at some record size and offset;
// or at each of the last few, counted back from the file's end; or a window
// mostly of zeros, which shows nothing either way.
bool records_align(TableSource& source);

// The report for a file that is no dBASE table, or an empty view where it
// may be one: an empty file, a picture or an archive by its first bytes, a
// text, or a file that shows no record starts of any record size, large
// enough to show them or without a version byte. Reads the file's first and
// last MiB.
std::string_view not_a_table(TableSource& source, std::span<const std::uint8_t> head, const TableFacts& facts);

}  // namespace tabkit
