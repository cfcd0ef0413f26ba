/*
 * Sorts character codes into script and case by fixed ranges, with no locale involved.
 * letter_class is the base: lower_case asks it first and shifts only what it calls upper, and
 * latin_vowel folds through lower_case before it looks a letter up, so a changed range reaches
 * both. A code outside the ranges is no letter, and lower_case hands it back unchanged. text_sign
 * stands apart, and its list shares no code with the letters.
 */
#include "letter_classes.h"

#include <algorithm>
#include <iterator>

namespace tabkit {

namespace {

bool in(std::uint32_t code, std::uint32_t first, std::uint32_t last)
{
    return code >= first && code <= last;
}

// Latin Extended-A pairs its letters upper then lower, from 0x0100 on, but
// for a stretch from 0x0139 to 0x0148 and from 0x0179 to 0x017E where the
// upper one comes odd.
LetterCase extended_a_case(std::uint32_t code)
{
    // These have no upper-case partner next to them. The parity rule below would call the even
    // 0x0138 upper.
    if (code == 0x0138 || code == 0x0149 || code == 0x017F) {
        return LetterCase::lower;
    }
    if (code == 0x0178) {
        return LetterCase::upper;
    }
    const bool odd_upper = in(code, 0x0139, 0x0148) || in(code, 0x0179, 0x017E);
    // Outside the two stretches an even code is upper, inside them an odd one: 0x010C and 0x0141
    // are both upper, 0x010D and 0x0142 both lower.
    return ((code % 2 == 1) == odd_upper) ? LetterCase::upper : LetterCase::lower;
}

}  // namespace

LetterClass letter_class(std::uint32_t code)
{
    if (in(code, 'A', 'Z')) {
        return {Script::latin, LetterCase::upper};
    }
    if (in(code, 'a', 'z')) {
        return {Script::latin, LetterCase::lower};
    }
    if (code == 0xAA || code == 0xBA) {
        return {Script::latin, LetterCase::lower};  // the ordinal indicators of 1.ª and 2.º
    }
    // The multiplication and division signs sit among the letters and are left out. 0xDF, the
    // sharp s, falls on the lower side of 0xDE.
    if (in(code, 0xC0, 0xFF) && code != 0xD7 && code != 0xF7) {
        return {Script::latin, code <= 0xDE ? LetterCase::upper : LetterCase::lower};
    }
    if (in(code, 0x0100, 0x017F)) {
        return {Script::latin, extended_a_case(code)};
    }
    if (in(code, 0x0218, 0x021B)) {
        return {Script::latin, code % 2 == 0 ? LetterCase::upper : LetterCase::lower};
    }
    // The gaps at 0x038B, 0x038D and 0x03A2 are codes Unicode assigns to no letter.
    if (code == 0x0386 || in(code, 0x0388, 0x038A) || code == 0x038C || in(code, 0x038E, 0x038F) ||
        (in(code, 0x0391, 0x03AB) && code != 0x03A2)) {
        return {Script::greek, LetterCase::upper};
    }
    if (code == 0x0390 || in(code, 0x03AC, 0x03CE)) {
        return {Script::greek, LetterCase::lower};
    }
    if (in(code, 0x0400, 0x042F)) {
        return {Script::cyrillic, LetterCase::upper};
    }
    if (in(code, 0x0430, 0x045F)) {
        return {Script::cyrillic, LetterCase::lower};
    }
    if (in(code, 0x0490, 0x0491)) {
        return {Script::cyrillic, code == 0x0490 ? LetterCase::upper : LetterCase::lower};
    }
    if (in(code, 0x05D0, 0x05EA) || in(code, 0x05B0, 0x05C7)) {
        return {Script::hebrew, LetterCase::none};  // letters and their points
    }
    // 0x0640 is the stroke that stretches a word, not a letter.
    if (in(code, 0x0621, 0x0652) && code != 0x0640) {
        return {Script::arabic, LetterCase::none};  // letters and their marks
    }
    if (code == 0x067E || code == 0x0686 || code == 0x0698 || code == 0x06AF || code == 0x06A9 ||
        code == 0x06CC || code == 0x0679 || code == 0x0688 || code == 0x0691 || code == 0x06BA ||
        code == 0x06BE || code == 0x06C1 || code == 0x06D2) {
        return {Script::arabic, LetterCase::none};
    }
    return {};
}

std::uint32_t lower_case(std::uint32_t code)
{
    const LetterClass c = letter_class(code);
    // This return lets the ranges below be loose: 0xD7 and the lower halves of the pairs lie
    // inside them and would be shifted without it.
    if (c.letter_case != LetterCase::upper) {
        return code;
    }
    if (in(code, 'A', 'Z') || in(code, 0xC0, 0xDE)) {
        return code + 0x20;
    }
    // 0x0178 and 0x0130 must be taken out before the pair rule, which would turn them into 0x0179
    // and 0x0131, each a different letter.
    if (code == 0x0178) {
        return 0xFF;
    }
    if (code == 0x0130) {
        return code;  // Turkish capital dotted I: its lower case is an ASCII i, told apart here
    }
    if (in(code, 0x0100, 0x017F) || in(code, 0x0218, 0x021B)) {
        return code + 1;
    }
    if (code == 0x0386) {
        return 0x03AC;
    }
    // The accented capitals have gaps their lower-case forms lack, so each run has its own
    // distance: 0x0388 gives 0x03AD, 0x038E gives 0x03CD.
    if (in(code, 0x0388, 0x038A)) {
        return code + 0x25;
    }
    if (code == 0x038C) {
        return 0x03CC;
    }
    if (in(code, 0x038E, 0x038F)) {
        return code + 0x3F;
    }
    if (in(code, 0x0391, 0x03AB)) {
        return code + 0x20;
    }
    if (in(code, 0x0400, 0x040F)) {
        return code + 0x50;
    }
    if (in(code, 0x0410, 0x042F)) {
        return code + 0x20;
    }
    return code == 0x0490 ? 0x0491 : code;
}

bool latin_vowel(std::uint32_t code)
{
    // Lower-case forms only, since the search is made with the folded code; a capital listed here
    // would not be found.
    static constexpr std::uint32_t MARKED_VOWELS[] = {
        0x0101, 0x0103, 0x0105, 0x0113, 0x0117, 0x0119, 0x011B, 0x012B, 0x012F, 0x0131,
        0x014D, 0x0151, 0x0153, 0x016B, 0x016F, 0x0171, 0x0173, 0x00AA, 0x00BA,
    };
    const std::uint32_t lower = lower_case(code);
    if (lower < 0x80) {
        return lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u' || lower == 'y';
    }
    if (in(lower, 0xE0, 0xFF)) {
        return lower != 0xE7 && lower != 0xF0 && lower != 0xF1 && lower != 0xF7 && lower != 0xFE && lower != 0xDF;
    }
    // lower_case leaves 0x0130 as it is, so it needs its own test.
    return code == 0x0130 || std::find(std::begin(MARKED_VOWELS), std::end(MARKED_VOWELS), lower) != std::end(MARKED_VOWELS);
}

bool text_sign(std::uint32_t code)
{
    static constexpr std::uint32_t SIGNS[] = {
        0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A5, 0x00A7, 0x00A9, 0x00AB, 0x00AE, 0x00B0, 0x00B1, 0x00B2,
        0x00B3, 0x00B4, 0x00B5, 0x00B7, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00D7, 0x2013, 0x2014,
        0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x20AC, 0x2116, 0x2122, 0x00B9,
    };
    return std::find(std::begin(SIGNS), std::end(SIGNS), code) != std::end(SIGNS);
}

}  // namespace tabkit
