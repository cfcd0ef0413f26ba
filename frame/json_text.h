// JSON built as text, piece by piece: each function gives a whole value, and
// an object or an array is made of values already built. Only what the JSON
// report writes: strings, whole numbers, true and false, null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabkit {

using JsonMember = std::pair<std::string_view, std::string>;  // a key and a value built already

// A string of valid UTF-8, quoted and escaped: bytes that are UTF-8 text stay
// as they are; a control byte and a byte that is no part of a UTF-8
// character become the four characters \xHH, as tabcheck shows such bytes
// on its page.
std::string json_string(std::string_view bytes);

std::string json_number(std::int64_t value);
std::string json_bool(bool value);
inline const std::string JSON_NULL = "null";

std::string json_object(const std::vector<JsonMember>& members);
std::string json_array(const std::vector<std::string>& values);

// The bytes as valid UTF-8, each byte that is not text written as \xHH: a
// control byte, a byte of no UTF-8 character, and the bytes of a control
// character U+0080 to U+009F, which some terminals obey.
std::string utf8_visible(std::string_view bytes);

// The bytes of the character at `at` that utf8_visible keeps as they are
// (printable ASCII, a UTF-8 character past the controls); 0 where it writes
// the byte at `at` as \xHH.
std::size_t text_length_at(std::string_view bytes, std::size_t at);

}  // namespace tabkit
