// How often each letter outside ASCII comes in the text of a language family,
// the model a code page's reading of text is weighed by. Pure.
#pragma once

#include <cstdint>

#include "letter_classes.h"

namespace tabkit {

enum class LanguageFamily { western, central, cyrillic, greek, turkish, baltic, hebrew, arabic };

// The script of the family's letters.
Script family_script(LanguageFamily family);

// The share, in thousandths, of a lower-case letter among the family's
// letters outside ASCII; a small share for one of its script it does not
// list, a smaller one for a letter of another script.
double letter_share(LanguageFamily family, std::uint32_t lower);

}  // namespace tabkit
