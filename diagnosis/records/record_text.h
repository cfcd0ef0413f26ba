// A record shown to a person: one "NAME: value" line per field, text read in
// the table's code page and made visible, cut to fit 80 columns, each value
// marked where it does not read as its type. Pure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "code_page.h"
#include "record_fields.h"

namespace tabkit {

// The lines of one record, each whole with its tab, indent and line feed.
std::vector<std::string> record_lines(const std::vector<RecordField>& fields, std::span<const std::uint8_t> record,
                                      const TextEncoding& encoding);

// A value's text as a person sees it: its bytes in the encoding, as valid
// UTF-8, control characters and bytes of no character as \xHH.
std::string value_shown(std::string_view bytes, const TextEncoding& encoding);

// The records to show of `records`: the first `count` and the last `count`, each once, in order.
std::vector<std::int64_t> records_to_show(std::int64_t records, std::int64_t count);

}  // namespace tabkit
