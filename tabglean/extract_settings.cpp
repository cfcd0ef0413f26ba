/*
 * Turns the type argument and argument count into settings; argv[3] must exist, and any type but
 * '2' means III/IV.
 */
#include "extract_settings.h"

namespace tabkit {

ExtractSettings settings_from_arguments(int argc, char** argv)
{
    const char type_char = argv[3][0];
    return ExtractSettings{
        type_char == '2' ? TableLayout::II : TableLayout::III_IV,
        type_char,
        argc > 4,
    };
}

}  // namespace tabkit
