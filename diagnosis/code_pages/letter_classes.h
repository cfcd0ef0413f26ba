// What a character is, as far as telling a code page from text needs it: a
// letter or not, of which script, upper or lower case, and its lower case.
// Covers the scripts of the one-byte code pages. Pure.
#pragma once

#include <cstdint>

namespace tabkit {

enum class Script { none, latin, greek, cyrillic, hebrew, arabic };

enum class LetterCase { none, lower, upper };

struct LetterClass {
    Script script = Script::none;  // none: no letter
    LetterCase letter_case = LetterCase::none;
};

LetterClass letter_class(std::uint32_t code);

// The lower case of a letter that has one; any other character as it is.
std::uint32_t lower_case(std::uint32_t code);

// A Latin letter that writes a vowel: a, e, i, o, u, y with or without marks.
bool latin_vowel(std::uint32_t code);

// A sign that stands in text between words (a degree, a currency, quotes, a
// no-break space): neither a letter nor a sign of text in another page.
bool text_sign(std::uint32_t code);

}  // namespace tabkit
