#include "code_page_telling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "code_page.h"
#include "code_page_tables.h"
#include "formatted_text.h"
#include "letter_classes.h"
#include "letter_weights.h"

namespace tabkit {

namespace {

struct TellablePage {
    unsigned code_page;
    LanguageFamily family;
};

// The one-byte pages text is told in, each with the languages written in it;
// of two that read a text alike, the first is told.
constexpr TellablePage ONE_BYTE_PAGES[] = {
    {1252, LanguageFamily::western},  {ISO_8859_1_CODE_PAGE, LanguageFamily::western},
    {850, LanguageFamily::western},   {437, LanguageFamily::western},
    {1250, LanguageFamily::central},  {852, LanguageFamily::central},
    {1251, LanguageFamily::cyrillic}, {866, LanguageFamily::cyrillic},
    {KOI8_R_CODE_PAGE, LanguageFamily::cyrillic},
    {1253, LanguageFamily::greek},    {737, LanguageFamily::greek},
    {1254, LanguageFamily::turkish},  {857, LanguageFamily::turkish},
    {1257, LanguageFamily::baltic},   {775, LanguageFamily::baltic},
    {1255, LanguageFamily::hebrew},   {862, LanguageFamily::hebrew},
    {1256, LanguageFamily::arabic},   {720, LanguageFamily::arabic},
};

// Each sign of text a page would be wrong about, or a letter where no word
// of its languages has one, costs as much as this many letters read well.
constexpr double BAD_COST = 10.0;
// What a sign between words costs: every page reads one alike, or nearly.
constexpr double SIGN_COST = 5.3;
// A consonant outside ASCII with no vowel beside it: Latin words seldom
// have one (Czech "čtvrtek"), misread ones often (Danish "Køge" read as "Křge").
constexpr double CLUSTER_COST = 3.0;

// A reading of the text in a page: how many of its bytes from 0x80 up make
// no sense there, how many make letters, and how well they fit the page's
// languages (a log-likelihood, signs wrong counted in).
struct Reading {
    unsigned code_page = 0;
    std::int64_t bad = 0;
    std::int64_t letters = 0;
    double score = 0;
    std::int64_t high_pairs = 0;  // double-byte characters whose trail byte is past ASCII too
    std::int64_t core = 0;        // double-byte characters in the page's core set, that everyday text keeps to
};

// The lead and trail bytes of a double-byte page's core set: JIS X 0208's
// kana and kanji, GB 2312, KS X 1001, Big5 proper.
bool in_core_set(unsigned code_page, std::uint8_t lead, std::uint8_t trail)
{
    switch (code_page) {
    case 932: return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
    case 936: return lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
    case 949: return lead >= 0xA1 && lead <= 0xFE && trail >= 0xA1 && trail <= 0xFE;
    case 950: return lead >= 0xA1 && lead <= 0xF9 && (trail <= 0x7E || (trail >= 0xA1 && trail <= 0xFE));
    default: return false;
    }
}

const CodePageTable* table_of(unsigned code_page)
{
    for (std::size_t i = 0; i < CODE_PAGE_TABLE_COUNT; ++i) {
        if (CODE_PAGE_TABLES[i].code_page == code_page) {
            return &CODE_PAGE_TABLES[i];
        }
    }
    return nullptr;
}

const DoubleBytePage* double_byte_of(unsigned code_page)
{
    for (std::size_t i = 0; i < DOUBLE_BYTE_PAGE_COUNT; ++i) {
        if (DOUBLE_BYTE_PAGES[i].code_page == code_page) {
            return &DOUBLE_BYTE_PAGES[i];
        }
    }
    return nullptr;
}

const TellablePage* tellable(unsigned code_page)
{
    for (const TellablePage& page : ONE_BYTE_PAGES) {
        if (page.code_page == code_page) {
            return &page;
        }
    }
    return nullptr;
}

// Signs that join the letters of one word: apostrophes, the Catalan middle dot.
bool joins_letters(std::uint32_t code)
{
    return code == 0x2019 || code == 0x2018 || code == 0xB4 || code == 0xB7;
}

// What each byte is in a page, worked out once per page rather than per byte of text.
struct ByteTraits {
    std::uint32_t code = 0;  // 0: the page has no character for it
    LetterClass letter;
    bool vowel = false;
    double share = 0;        // the log of its share among the family's letters
};

std::array<ByteTraits, 256> byte_traits(const CodePageTable& table, LanguageFamily family)
{
    std::array<ByteTraits, 256> traits{};
    for (unsigned b = 0; b < 256; ++b) {
        ByteTraits& t = traits[b];
        t.code = b < 0x80 ? b : table.upper[b - 0x80];
        t.letter = letter_class(t.code);
        t.vowel = latin_vowel(t.code);
        t.share = t.letter.script != Script::none ? std::log(letter_share(family, lower_case(t.code)) / 1000.0) : 0;
    }
    return traits;
}

bool is_high(std::string_view text, std::size_t i)
{
    return static_cast<std::uint8_t>(text[i]) >= 0x80;
}

std::vector<std::size_t> high_offsets(std::string_view text)
{
    std::vector<std::size_t> high;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_high(text, i)) {
            high.push_back(i);
        }
    }
    return high;
}

// `high` holds the offsets of the text's bytes from 0x80 up, in order: only
// they and the bytes beside them are weighed.
Reading read_one_byte(std::string_view text, const std::vector<std::size_t>& high, const CodePageTable& table,
                      LanguageFamily family)
{
    Reading reading;
    reading.code_page = table.code_page;
    const std::array<ByteTraits, 256> traits = byte_traits(table, family);
    const auto at = [&](std::size_t i) -> const ByteTraits& { return traits[static_cast<std::uint8_t>(text[i])]; };
    const auto amiss = [&reading]() {
        ++reading.bad;
        reading.score -= BAD_COST;
    };
    // A word of two scripts, or a capital behind a small letter inside a word.
    const auto pair_amiss = [&](std::size_t i) {
        const LetterClass before = at(i - 1).letter;
        const LetterClass now = at(i).letter;
        if (before.script != Script::none && now.script != Script::none &&
            (before.script != now.script ||
             (before.letter_case == LetterCase::lower && now.letter_case == LetterCase::upper))) {
            amiss();
        }
    };
    const bool latin_family = family_script(family) == Script::latin;
    std::int64_t run = 0;  // letters outside ASCII in a row
    std::size_t last = 0;  // the offset of the last byte from 0x80 up weighed, where run counts
    for (const std::size_t i : high) {
        if (i > 0) {
            pair_amiss(i);
        }
        if (i + 1 < text.size() && !is_high(text, i + 1)) {
            pair_amiss(i + 1);
        }
        const ByteTraits& now = at(i);
        if (run > 0 && last + 1 != i) {
            run = 0;
        }
        last = i;
        if (now.letter.script != Script::none) {
            ++reading.letters;
            reading.score += now.share;
            // Three letters outside ASCII in a row: a Latin word hardly has them.
            if (latin_family && ++run == 3) {
                amiss();
            }
            if (latin_family && now.letter.script == Script::latin && !now.vowel) {
                const bool vowel_before = i > 0 && at(i - 1).vowel;
                const bool vowel_after = i + 1 < text.size() && at(i + 1).vowel;
                if (!vowel_before && !vowel_after) {
                    reading.score -= CLUSTER_COST;
                }
            }
            continue;
        }
        run = 0;
        const bool between_letters = i > 0 && i + 1 < text.size() && at(i - 1).letter.script != Script::none &&
                                     at(i + 1).letter.script != Script::none;
        if (now.code != 0 && text_sign(now.code) && (!between_letters || joins_letters(now.code))) {
            reading.score -= SIGN_COST;
        } else {
            amiss();
        }
    }
    return reading;
}

// UTF-8: its sequences of two bytes or more, and the bytes in none.
Reading read_utf8(std::string_view text)
{
    Reading reading;
    reading.code_page = UTF8_CODE_PAGE;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                                   : byte >= 0xF0 && byte <= 0xF4                                 ? 4
                                                                                                  : 0;
        std::uint32_t code = length == 2 ? byte & 0x1FU : length == 3 ? byte & 0x0FU : byte & 0x07U;
        bool whole = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            whole = (next & 0xC0U) == 0x80U;
            code = (code << 6U) | (next & 0x3FU);
        }
        // Not the shortest form, a surrogate, past the last character, or a C1 control.
        const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        whole = whole && code >= least && !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF && code >= 0xA0;
        if (!whole) {
            ++reading.bad;
            ++i;
            continue;
        }
        ++reading.letters;
        i += length;
    }
    return reading;
}

// A double-byte page: its characters, and the bytes that make none.
Reading read_double_byte(std::string_view text, const DoubleBytePage& page)
{
    Reading reading;
    reading.code_page = page.code_page;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        if (page.code_page == 932 && byte >= 0xA1 && byte <= 0xDF) {
            ++reading.letters;  // a half-width katakana
            ++reading.core;
            ++i;
            continue;
        }
        if (byte >= DOUBLE_BYTE_FIRST_LEAD && byte < DOUBLE_BYTE_FIRST_LEAD + DOUBLE_BYTE_LEADS &&
            i + 1 < text.size()) {
            const auto trail = static_cast<std::uint8_t>(text[i + 1]);
            if ((page.trails[byte - DOUBLE_BYTE_FIRST_LEAD][trail / 32] >> (trail % 32)) & 1U) {
                ++reading.letters;
                reading.high_pairs += trail >= 0x80 ? 1 : 0;
                reading.core += in_core_set(page.code_page, byte, trail) ? 1 : 0;
                i += 2;
                continue;
            }
        }
        ++reading.bad;
        ++i;
    }
    return reading;
}

// Every byte from 0x80 up that the text holds reads as the same character in both.
bool read_alike(const std::array<bool, 128>& present, const CodePageTable& one, const CodePageTable& other)
{
    for (std::size_t b = 0; b < present.size(); ++b) {
        if (present[b] && one.upper[b] != other.upper[b]) {
            return false;
        }
    }
    return true;
}

// A reading too bad to be the text's page: more than a stray sign in 25 amiss.
bool reads_badly(const Reading& reading, std::int64_t high_bytes)
{
    return reading.bad * 25 > high_bytes;
}

bool has_mark(unsigned code_page)
{
    std::uint8_t mark = 0;
    return mark_of_code_page(code_page, mark);
}

std::string counted_grouped(std::int64_t n, const char* one, const char* many)
{
    return grouped(n) + " " + (n == 1 ? one : many);
}

// The answer where the text holds double-byte characters in a page's structure.
ToldCodePage told_double_byte(const std::vector<Reading>& holding, std::int64_t high_bytes)
{
    ToldCodePage told;
    told.high_bytes = high_bytes;
    told.characters = true;
    for (const Reading& reading : holding) {
        told.pages.push_back(reading.code_page);
        told.letters = std::max(told.letters, reading.letters);
    }
    // Their structures overlap widely: one page tells it where nearly all its
    // characters, enough of them, lie in its core set, and those of every
    // other page that holds them clearly do not (bytes of one-byte pages, or
    // of another double-byte page, make pairs outside it: Shift-JIS kana read
    // as GBK fall among its rare extension characters).
    const auto in_core = [](const Reading& r, std::int64_t tenths) { return r.core * 10 >= r.letters * tenths; };
    const Reading* told_by = nullptr;
    bool others_apart = true;
    for (const Reading& reading : holding) {
        if (in_core(reading, 9) && told_by == nullptr) {
            told_by = &reading;
        } else if (in_core(reading, 6)) {
            others_apart = false;
        }
    }
    if (told_by != nullptr && told_by->letters >= 8 && others_apart) {
        told.pages.erase(std::find(told.pages.begin(), told.pages.end(), told_by->code_page));
        told.pages.insert(told.pages.begin(), told_by->code_page);
        told.certainty = TellingCertainty::certain;
    } else {
        told.certainty = TellingCertainty::cannot_tell;
    }
    told.alike = {told.pages.front()};
    return told;
}

// The fewest letters, and how much better than the next page's reading the
// told page's must be, for certain: a wrong page called certain misleads
// the rescue that restores byte 29 from it.
constexpr std::int64_t CERTAIN_LETTERS = 6;
constexpr double CERTAIN_MARGIN = 12.0;
constexpr double LIKELY_MARGIN = 3.0;

// What the text's bytes are: which past ASCII, how many, how many
// controls, and whether any byte is other than blanks.
struct ByteCensus {
    std::array<bool, 128> present{};
    std::int64_t high_bytes = 0;
    std::int64_t controls = 0;
    bool any = false;
};

ByteCensus census_of(std::string_view text)
{
    ByteCensus census;
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x80) {
            census.present[byte - 0x80] = true;
            ++census.high_bytes;
        } else if (byte < 0x20 && byte != '\n' && byte != '\t' && byte != '\r') {
            ++census.controls;
        }
        census.any = census.any || (byte != ' ' && byte != '\n' && byte != 0);
    }
    return census;
}

// The text read in every one-byte page, the best first.
std::vector<Reading> one_byte_readings(std::string_view text)
{
    std::vector<Reading> readings;
    const std::vector<std::size_t> high = high_offsets(text);
    for (const TellablePage& page : ONE_BYTE_PAGES) {
        readings.push_back(read_one_byte(text, high, *table_of(page.code_page), page.family));
    }
    std::stable_sort(readings.begin(), readings.end(),
                     [](const Reading& a, const Reading& b) { return a.score > b.score; });
    return readings;
}

// The double-byte pages the text reads well in.
std::vector<Reading> double_byte_holding(std::string_view text)
{
    std::vector<Reading> holding;
    for (std::size_t i = 0; i < DOUBLE_BYTE_PAGE_COUNT; ++i) {
        const Reading reading = read_double_byte(text, DOUBLE_BYTE_PAGES[i]);
        // Most characters of double-byte text have both bytes past ASCII; a
        // lone letter outside ASCII before an ASCII one makes a pair by chance.
        if (reading.bad == 0 && reading.letters >= 2 && reading.high_pairs * 2 >= reading.letters) {
            holding.push_back(reading);
        }
    }
    return holding;
}

// The pages told by the best one-byte reading, those reading the text's
// bytes alike and, where it stands out too little, its nearest rival.
void tell_one_byte(ToldCodePage& told, const std::vector<Reading>& readings, const std::array<bool, 128>& present,
                   const std::vector<Reading>& holding)
{
    const Reading& best = readings.front();
    const CodePageTable& best_table = *table_of(best.code_page);
    told.letters = best.letters;
    told.pages = {best.code_page};
    const Reading* rival = nullptr;
    bool marked_alike = false;
    for (const Reading& reading : readings) {
        if (read_alike(present, best_table, *table_of(reading.code_page))) {
            told.alike.push_back(reading.code_page);
            if (reading.code_page != best.code_page && has_mark(reading.code_page)) {
                told.pages.push_back(reading.code_page);
                marked_alike = true;
            }
        } else if (rival == nullptr) {
            rival = &reading;
        }
    }
    const double margin = rival == nullptr ? CERTAIN_MARGIN : best.score - rival->score;
    if (!holding.empty()) {
        // A double-byte page holds too: both readings stand.
        told.certainty = TellingCertainty::cannot_tell;
        for (const Reading& reading : holding) {
            told.pages.push_back(reading.code_page);
        }
        return;
    }
    if (best.letters >= CERTAIN_LETTERS && margin >= CERTAIN_MARGIN && best.bad * 100 <= told.high_bytes) {
        told.certainty = marked_alike ? TellingCertainty::alike : TellingCertainty::certain;
    } else if (margin >= LIKELY_MARGIN) {
        told.certainty = TellingCertainty::likely;
    } else {
        told.certainty = TellingCertainty::cannot_tell;
        told.pages.push_back(rival->code_page);
    }
}

}  // namespace

ToldCodePage told_code_page(std::string_view text)
{
    ToldCodePage told;
    const ByteCensus census = census_of(text);
    told.high_bytes = census.high_bytes;
    if (!census.any) {
        return told;
    }
    if (census.controls * 20 > static_cast<std::int64_t>(text.size())) {
        told.certainty = TellingCertainty::mixed;  // bytes that are no text
        return told;
    }
    if (told.high_bytes == 0) {
        told.certainty = TellingCertainty::ascii_only;
        return told;
    }
    const Reading utf8 = read_utf8(text);
    if (utf8.bad == 0) {
        told.pages = told.alike = {UTF8_CODE_PAGE};
        told.letters = utf8.letters;
        told.characters = true;
        // Bytes of one-byte pages seldom fall into UTF-8's sequences, twice hardly ever.
        told.certainty = utf8.letters >= 2 ? TellingCertainty::certain : TellingCertainty::likely;
        return told;
    }
    const std::vector<Reading> readings = one_byte_readings(text);
    const std::vector<Reading> holding = double_byte_holding(text);
    if (reads_badly(readings.front(), told.high_bytes)) {
        if (!holding.empty()) {
            return told_double_byte(holding, told.high_bytes);
        }
        told.certainty = TellingCertainty::mixed;
        return told;
    }
    tell_one_byte(told, readings, census.present, holding);
    return told;
}

bool text_contradicts_page(std::string_view text, const ToldCodePage& told, unsigned code_page)
{
    if (told.certainty != TellingCertainty::certain ||
        std::find(told.alike.begin(), told.alike.end(), code_page) != told.alike.end()) {
        return false;
    }
    Reading reading;
    if (code_page == UTF8_CODE_PAGE) {
        reading = read_utf8(text);
    } else if (const DoubleBytePage* double_byte = double_byte_of(code_page)) {
        reading = read_double_byte(text, *double_byte);
    } else if (const CodePageTable* table = table_of(code_page)) {
        const TellablePage* page = tellable(code_page);
        reading = read_one_byte(text, high_offsets(text), *table,
                                page != nullptr ? page->family : LanguageFamily::western);
    } else {
        return false;  // a page not read here: nothing says it is wrong
    }
    return reads_badly(reading, told.high_bytes);
}

std::string code_page_label(unsigned code_page)
{
    switch (code_page) {
    case UTF8_CODE_PAGE: return "UTF-8";
    case ISO_8859_1_CODE_PAGE: return "ISO-8859-1";
    case KOI8_R_CODE_PAGE: return "KOI8-R";
    default: return "cp" + std::to_string(code_page);
    }
}

bool code_page_of_name(std::string_view name, unsigned& code_page)
{
    std::string word;
    for (const char c : name) {
        word.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c == '_' ? '-' : c);
    }
    if (word == "UTF-8" || word == "UTF8") {
        code_page = UTF8_CODE_PAGE;
        return true;
    }
    if (word == "ISO-8859-1" || word == "ISO8859-1" || word == "LATIN1" || word == "LATIN-1") {
        code_page = ISO_8859_1_CODE_PAGE;
        return true;
    }
    if (word == "KOI8-R" || word == "KOI8R") {
        code_page = KOI8_R_CODE_PAGE;
        return true;
    }
    for (const char* prefix : {"CP", "WINDOWS-", "IBM", "ANSI ", "OEM "}) {
        const std::string p(prefix);
        if (word.compare(0, p.size(), p) == 0) {
            word = word.substr(p.size());
            break;
        }
    }
    if (word.empty() || word.size() > 5 || word.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    code_page = static_cast<unsigned>(std::atoi(word.c_str()));
    return table_of(code_page) != nullptr || double_byte_of(code_page) != nullptr;
}

std::string pages_text(const std::vector<unsigned>& pages, const char* last_joint)
{
    std::string text;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        text.append(i == 0 ? "" : i + 1 == pages.size() ? last_joint : ", ").append(code_page_label(pages[i]));
    }
    return text;
}

std::string told_text(const ToldCodePage& told)
{
    const std::string from =
        "told from " + (told.characters ? counted_grouped(told.letters, "character", "characters")
                                        : counted_grouped(told.letters, "letter", "letters"));
    switch (told.certainty) {
    case TellingCertainty::no_text: return "no text to tell it from";
    case TellingCertainty::ascii_only: return "ASCII only: no page needed";
    case TellingCertainty::mixed: return "no page: the text is not in any one page";
    case TellingCertainty::certain: return code_page_label(told.pages.front()) + ", " + from + ": certain";
    case TellingCertainty::alike: {
        // Which of them the writer used the letters' languages tell; the text reads the same in each.
        const std::vector<unsigned> others(told.pages.begin() + 1, told.pages.end());
        return code_page_label(told.pages.front()) + " most likely, " + from + ": " + pages_text(others, " and ") +
               (others.size() == 1 ? " reads" : " read") + " every byte of it alike";
    }
    case TellingCertainty::likely: return pages_text(told.pages) + ", " + from + ": likely, not certain";
    case TellingCertainty::cannot_tell:
        return told.pages.size() == 1 ? "cannot tell: it reads as " + code_page_label(told.pages.front()) + " only loosely"
                                      : "cannot tell: " + pages_text(told.pages) + " read it about as well";
    }
    return "";
}

unsigned page_for_byte_29(const ToldCodePage& told)
{
    if (told.certainty == TellingCertainty::certain && !told.pages.empty()) {
        return told.pages.front();
    }
    if (told.certainty == TellingCertainty::alike) {
        for (const unsigned page : told.pages) {
            if (has_mark(page)) {
                return page;
            }
        }
    }
    return 0;
}

const char* certainty_code(TellingCertainty certainty)
{
    switch (certainty) {
    case TellingCertainty::no_text: return "no_text";
    case TellingCertainty::ascii_only: return "ascii_only";
    case TellingCertainty::certain: return "certain";
    case TellingCertainty::alike: return "alike";
    case TellingCertainty::likely: return "likely";
    case TellingCertainty::cannot_tell: return "cannot_tell";
    case TellingCertainty::mixed: return "mixed";
    }
    return "";
}

}  // namespace tabkit
