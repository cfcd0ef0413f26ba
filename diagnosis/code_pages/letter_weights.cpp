/*
 * Holds one list of letter shares for each language family and looks a letter up in it.
 * letter_share takes the list from shares_of and scans it; a letter not listed gets a floor that
 * depends on whether letter_class puts it in the script family_script names. The lists are
 * constant and nothing is kept between calls. Letters must come folded by lower_case, because the
 * lists hold the codes it returns.
 */
#include "letter_weights.h"

#include <span>

namespace tabkit {

namespace {

// One list entry: a code as lower_case returns it, and its weight. The weights are relative, and
// nothing scales a list to sum to 1000; the Turkish one sums to 355.
struct Share {
    std::uint32_t letter;
    double per_mille;
};

// Rough shares of the letters outside ASCII in everyday text (names, places,
// words) of the languages written in each family's pages.
constexpr Share WESTERN[] = {
    {0xE9, 200}, {0xE8, 40}, {0xEA, 25}, {0xEB, 5},  {0xE0, 40}, {0xE2, 10}, {0xE1, 60}, {0xE4, 60},
    {0xE5, 25},  {0xE6, 10}, {0xE3, 20}, {0xE7, 25}, {0xED, 40}, {0xEC, 5},  {0xEE, 8},  {0xEF, 4},
    {0xF1, 30},  {0xF3, 50}, {0xF2, 10}, {0xF4, 8},  {0xF6, 50}, {0xF5, 8},  {0xF8, 15}, {0xFA, 20},
    {0xF9, 5},   {0xFB, 4},  {0xFC, 60}, {0xDF, 25}, {0xFD, 2},  {0xFF, 1},  {0xF0, 2},  {0xFE, 2},
    {0x0153, 3}, {0xAA, 2},  {0xBA, 3},  {0x0161, 1}, {0x017E, 1},
};
// The Romanian s and t stand here twice, with cedilla (0x015F, 0x0163) and with comma below
// (0x0219, 0x021B), so a reading that yields either form finds a weight.
constexpr Share CENTRAL[] = {
    {0xE1, 60},   {0xE9, 50},   {0xED, 45},   {0xF3, 40},   {0xFA, 15},   {0xFD, 25},   {0x010D, 40},
    {0x010F, 5},  {0x011B, 30}, {0x0148, 5},  {0x0159, 30}, {0x0161, 35}, {0x0165, 5},  {0x016F, 15},
    {0x017E, 30}, {0x0105, 25}, {0x0107, 15}, {0x0119, 25}, {0x0142, 40}, {0x0144, 15}, {0x015B, 20},
    {0x017A, 5},  {0x017C, 20}, {0xF6, 20},   {0x0151, 20}, {0xFC, 8},    {0x0171, 8},  {0xE4, 3},
    {0xF4, 2},    {0x013A, 1},  {0x013E, 5},  {0x0155, 1},  {0x0103, 20}, {0xE2, 8},    {0xEE, 8},
    {0x015F, 15}, {0x0163, 10}, {0x0219, 10}, {0x021B, 8},  {0x0111, 8},  {0xDF, 2},    {0xE7, 1},
};
constexpr Share CYRILLIC[] = {
    {0x043E, 110}, {0x0435, 85}, {0x0430, 80}, {0x0438, 73}, {0x043D, 67}, {0x0442, 63}, {0x0441, 55},
    {0x0440, 47},  {0x0432, 45}, {0x043B, 44}, {0x043A, 35}, {0x043C, 32}, {0x0434, 30}, {0x043F, 28},
    {0x0443, 26},  {0x044F, 20}, {0x044B, 19}, {0x044C, 17}, {0x0433, 17}, {0x0437, 16}, {0x0431, 16},
    {0x0447, 14},  {0x0439, 12}, {0x0445, 10}, {0x0436, 9},  {0x0448, 7},  {0x044E, 6},  {0x0446, 5},
    {0x0449, 4},   {0x044D, 3},  {0x0444, 3},  {0x044A, 1},  {0x0451, 1},  {0x0456, 10}, {0x0457, 2},
    {0x0454, 3},   {0x0491, 1},  {0x0458, 2},  {0x0459, 1},  {0x045A, 1},  {0x045B, 1},  {0x045F, 1},
    {0x0452, 1},   {0x045E, 1},
};
// The final sigma 0x03C2 has its own entry beside 0x03C3, as lower_case does not merge the two.
constexpr Share GREEK[] = {
    {0x03B1, 110}, {0x03BF, 95}, {0x03B9, 85}, {0x03B5, 75}, {0x03C4, 75}, {0x03C3, 50}, {0x03C2, 30},
    {0x03BD, 62},  {0x03B7, 48}, {0x03C5, 38}, {0x03C1, 48}, {0x03C0, 38}, {0x03BA, 40}, {0x03BC, 33},
    {0x03BB, 28},  {0x03C9, 18}, {0x03B3, 18}, {0x03B4, 17}, {0x03B8, 11}, {0x03C7, 11}, {0x03C6, 8},
    {0x03B2, 7},   {0x03BE, 5},  {0x03B6, 4},  {0x03C8, 2},  {0x03AC, 20}, {0x03AD, 15}, {0x03AE, 10},
    {0x03AF, 20},  {0x03CC, 20}, {0x03CD, 10}, {0x03CE, 6},  {0x03CA, 1},  {0x03CB, 1},  {0x0390, 1},
    {0x03B0, 1},
};
// 0x0130 is a capital, listed because lower_case returns it unchanged; without the entry it would
// fall to the floor.
constexpr Share TURKISH[] = {
    {0x0131, 120}, {0x015F, 50}, {0xE7, 40}, {0x011F, 35}, {0xFC, 60}, {0xF6, 25}, {0x0130, 20},
    {0xE2, 3},     {0xEE, 1},    {0xFB, 1},
};
// Many of these letters are in the central list too, with other weights: 0x0105 is 15 here and 25
// there. Such differences are what separates the two families.
constexpr Share BALTIC[] = {
    {0x0105, 15}, {0x010D, 15}, {0x0119, 8},  {0x0117, 25}, {0x012F, 10}, {0x0161, 40}, {0x0173, 15},
    {0x016B, 25}, {0x017E, 25}, {0x0101, 40}, {0x0113, 20}, {0x0123, 3},  {0x012B, 20}, {0x0137, 3},
    {0x013C, 5},  {0x0146, 8},  {0xE4, 30},   {0xF6, 15},   {0xF5, 20},   {0xFC, 15},
};
// Final letter forms are listed as letters of their own. The points are not, and get the floor for
// the family's script.
constexpr Share HEBREW[] = {
    {0x05D9, 110}, {0x05D5, 100}, {0x05D4, 90}, {0x05DC, 70}, {0x05DE, 60}, {0x05E8, 55}, {0x05D0, 60},
    {0x05D1, 50},  {0x05EA, 50},  {0x05E9, 45}, {0x05E0, 40}, {0x05D3, 30}, {0x05E7, 25}, {0x05E2, 25},
    {0x05DB, 25},  {0x05D7, 22},  {0x05E4, 15}, {0x05DD, 25}, {0x05DF, 20}, {0x05D2, 12}, {0x05E1, 12},
    {0x05E6, 10},  {0x05D6, 8},   {0x05D8, 8},  {0x05DA, 5},  {0x05E3, 3},  {0x05E5, 2},
};
constexpr Share ARABIC[] = {
    {0x0627, 130}, {0x0644, 110}, {0x064A, 80}, {0x0645, 60}, {0x0648, 60}, {0x0646, 55}, {0x0631, 45},
    {0x062A, 40},  {0x0628, 35},  {0x0639, 30}, {0x0647, 30}, {0x062F, 30}, {0x0629, 25}, {0x0633, 25},
    {0x0641, 22},  {0x0643, 22},  {0x0642, 20}, {0x062D, 18}, {0x062C, 12}, {0x0634, 10}, {0x0637, 8},
    {0x0635, 8},   {0x0649, 8},   {0x062E, 8},  {0x0623, 25}, {0x0625, 8},  {0x0622, 2},  {0x0632, 6},
    {0x062B, 5},   {0x0636, 5},   {0x0630, 5},  {0x063A, 4},  {0x0638, 2},  {0x0621, 4},  {0x0624, 2},
    {0x0626, 4},   {0x067E, 2},   {0x0686, 2},  {0x0698, 1},  {0x06AF, 2},  {0x06A9, 2},  {0x06CC, 2},
};

// The spans point at constant arrays that last as long as the program. A family without a case
// here would get an empty list, and so only floor shares.
std::span<const Share> shares_of(LanguageFamily family)
{
    switch (family) {
    case LanguageFamily::western: return WESTERN;
    case LanguageFamily::central: return CENTRAL;
    case LanguageFamily::cyrillic: return CYRILLIC;
    case LanguageFamily::greek: return GREEK;
    case LanguageFamily::turkish: return TURKISH;
    case LanguageFamily::baltic: return BALTIC;
    case LanguageFamily::hebrew: return HEBREW;
    case LanguageFamily::arabic: return ARABIC;
    }
    return {};
}

}  // namespace

// The families that fall to the default are western, central, turkish and baltic. A new family in
// another script needs a case of its own, or its unlisted letters would get the lower floor.
Script family_script(LanguageFamily family)
{
    switch (family) {
    case LanguageFamily::cyrillic: return Script::cyrillic;
    case LanguageFamily::greek: return Script::greek;
    case LanguageFamily::hebrew: return Script::hebrew;
    case LanguageFamily::arabic: return Script::arabic;
    default: return Script::latin;
    }
}

double letter_share(LanguageFamily family, std::uint32_t lower)
{
    for (const Share& share : shares_of(family)) {
        if (share.letter == lower) {
            return share.per_mille;
        }
    }
    // Both floors lie below 1, the smallest listed weight, and above zero, so one odd letter never
    // makes a product of shares vanish. For the western family 0xE9 gives 200, the unfolded
    // capital 0xC9 only 0.3, and the Cyrillic 0x0438 0.03, where the Cyrillic family gives it 73.
    return letter_class(lower).script == family_script(family) ? 0.3 : 0.03;
}

}  // namespace tabkit
