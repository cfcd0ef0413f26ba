// What the command line decides for a run of tabglean.
#pragma once

#include <cstdint>

#include "table_layout.h"

namespace tabkit {

struct ExtractSettings {
    TableLayout layout;
    char type_char;  // first character of the type argument: "3" names dBASE III
    bool guess;      // a fourth argument is present, whatever it says
};

ExtractSettings settings_from_arguments(int argc, char** argv);

}  // namespace tabkit
