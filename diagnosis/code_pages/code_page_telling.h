// The code page of a table's text told from the text itself, where nothing
// else names it: the bytes' statistics and the letters they make in each
// page, UTF-8 by its sequences, the double-byte pages by their lead and
// trail bytes; and how sure that is. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabkit {

inline constexpr unsigned UTF8_CODE_PAGE = 65001;
inline constexpr unsigned ISO_8859_1_CODE_PAGE = 28591;
inline constexpr unsigned KOI8_R_CODE_PAGE = 20866;

enum class TellingCertainty {
    no_text,      // no character field holds any
    ascii_only,   // every page reads it alike: no page needed
    certain,      // one page reads it, and no other reads it as well
    alike,        // two pages or more with a mark read it alike
    likely,       // one page reads it best, but too few letters tell it for certain
    cannot_tell,  // more than one page reads it about as well
    mixed,        // no one page reads it: mixed pages, or bytes that are no text
};

struct ToldCodePage {
    TellingCertainty certainty = TellingCertainty::no_text;
    // The page told first (the one to read the text by), then the others
    // that read it alike (alike), or that it could not be told from.
    std::vector<unsigned> pages;
    // The pages that read every byte of it as the first one does, the first one included.
    std::vector<unsigned> alike;
    std::int64_t letters = 0;     // the letters outside ASCII it was told from (characters, for UTF-8 and double-byte)
    std::int64_t high_bytes = 0;  // bytes from 0x80 up
    bool characters = false;      // `letters` counts characters of UTF-8 or a double-byte page
};

// The text of a table's character fields, as gathered (values apart by line feeds).
ToldCodePage told_code_page(std::string_view text);

// `code_page` reads the text otherwise than the page it is told in for
// certain, and reads it badly: what byte 29 or a .cpg names is then wrong.
bool text_contradicts_page(std::string_view text, const ToldCodePage& told, unsigned code_page);

// "cp866", "ISO-8859-1", "KOI8-R", "UTF-8".
std::string code_page_label(unsigned code_page);

// The code page a user names: "866", "cp1251", "CP1251", "windows-1252",
// "utf-8", "ISO-8859-1", "KOI8-R"; false for one these programs cannot read.
bool code_page_of_name(std::string_view name, unsigned& code_page);

// The pages joined for a person: "cp850 or cp437", "cp936, cp949 or cp950";
// "cp1254 and cp1250" with " and " the last joint.
std::string pages_text(const std::vector<unsigned>& pages, const char* last_joint = " or ");

// "cp866, told from 4,210 letters: certain", "ASCII only: no page needed", ...
std::string told_text(const ToldCodePage& told);

// The page to name where nothing else names one: the one told for certain,
// or the likeliest with a mark of those that read every byte of the text
// alike (whichever is named, readers decode it the same); 0 for none.
unsigned page_for_byte_29(const ToldCodePage& told);

// The certainty's word in the JSON report: "certain", "ascii_only", ...
const char* certainty_code(TellingCertainty certainty);

// Whether text readers decode by it is to be decoded by the told page: one page certain, likely or read alike.
inline bool told_page_readable(const ToldCodePage& told)
{
    return !told.pages.empty() && (told.certainty == TellingCertainty::certain ||
                                   told.certainty == TellingCertainty::alike ||
                                   told.certainty == TellingCertainty::likely);
}

}  // namespace tabkit
