// JSON Lines read by python3's json module, strictly (UTF-8, no key twice,
// whole numbers only), and flattened for field-by-field checks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tabkit::test {

// "0.found.records" -> "2", "0.warnings.0.code" -> "\"count_off\"", "0.notes" -> "[]".
using JsonFields = std::map<std::string, std::string>;

// Parses `lines`; a line that does not parse fails the test and gives no fields.
JsonFields json_fields(const std::string& lines);

// The fields of line `line` whose path begins with `prefix` ("0.found"), in
// order, as "PATH = VALUE" lines.
std::string fields_under(const JsonFields& fields, const std::string& prefix);

// The string a field holds, unquoted; empty where it holds none.
std::string json_text_of(const JsonFields& fields, const std::string& path);

// The argument vectors of an array of them ("0.rescue.by_hand"), in order.
std::vector<std::vector<std::string>> json_commands(const JsonFields& fields, const std::string& path);

}  // namespace tabkit::test
