// What the command line decides for a run of tabglean, and what the field
// scan hands on to the header completion.
#pragma once

#include <cstdint>

#include "table_layout.h"

namespace tabkit {

struct ExtractSettings {
    TableLayout layout;
    char type_char;  // first character of the type argument: "3" names dBASE III
    bool guess;      // a fourth argument is present, whatever it says
};

struct ScanTotals {
    std::uint16_t fields_written = 0;
    std::uint16_t nonblank_slots = 0;
    std::uint16_t record_size = 1;  // 1 for the deletion flag, plus every field length written
    bool memo_fields = false;       // a slot written has a memo field's type
};

ExtractSettings settings_from_arguments(int argc, char** argv);

}  // namespace tabkit
