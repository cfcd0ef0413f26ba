// The rule that gives a table name without an extension its ".DBF", and the
// file that a name so built opens on a host that tells cases apart.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabkit {

// Adds ".DBF" unless the name's last component already holds a full stop.
// The backslash is the only directory separator the rule knows.
std::string apply_default_extension(std::string_view argument);

// The name of the existing file an argument names: apply_default_extension's,
// except where the rule added ".DBF", no file of that name is there, and
// exactly one file in its folder spells the extension in another case
// ("stale.dbf" for "stale"): then that one. Tables written on case-blind
// systems end in ".dbf" as often as in ".DBF".
std::string table_file_name(std::string_view argument);

// Of a folder's `names`, the one that is `wanted` but for the case of its
// last four characters (the extension); empty where none or several are.
std::string only_case_variant(const std::string& wanted, const std::vector<std::string>& names);

}  // namespace tabkit
