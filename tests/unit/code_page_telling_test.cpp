// The code page told from text: the right page or "cannot tell", never a
// wrong one called certain; ASCII needs none; mixed text and bytes that are
// no text claim none; and a page named that the text contradicts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "code_page_tables.h"
#include "code_page_telling.h"
#include "table_fixture.h"

namespace tabkit::test {
namespace {

// UTF-8 text in a one-byte page, by the page's own table; a character it
// has none for fails the test.
std::string in_page(const std::string& text, unsigned code_page)
{
    const CodePageTable* table = nullptr;
    for (std::size_t i = 0; i < CODE_PAGE_TABLE_COUNT; ++i) {
        if (CODE_PAGE_TABLES[i].code_page == code_page) {
            table = &CODE_PAGE_TABLES[i];
        }
    }
    EXPECT_NE(table, nullptr) << code_page;
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t code = lead;
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        if (length > 1) {
            code = lead & (length == 2 ? 0x1FU : 0x0FU);
            for (std::size_t k = 1; k < length; ++k) {
                code = (code << 6U) | (static_cast<unsigned char>(text[i + k]) & 0x3FU);
            }
        }
        i += length;
        if (code < 0x80) {
            bytes.push_back(static_cast<char>(code));
            continue;
        }
        std::size_t b = 0;
        while (b < 128 && table->upper[b] != code) {
            ++b;
        }
        EXPECT_LT(b, 128U) << "U+" << std::hex << code << " is not in " << std::dec << code_page;
        bytes.push_back(static_cast<char>(0x80 + b));
    }
    return bytes;
}

const std::string RUSSIAN =
    "Москва Санкт-Петербург Новосибирск Екатеринбург Казань Нижний Новгород\n"
    "Иванов Сергей Петрович\nулица Ленина, дом 5\nСмирнова Наталья\nпроспект Мира\n"
    "Кузнецов Дмитрий\nНабережная реки Фонтанки\nПопова Елена Викторовна\nВолгоград\n";
const std::string RUSSIAN_CAPITALS = "МОСКВА\nСАНКТ-ПЕТЕРБУРГ\nИВАНОВ СЕРГЕЙ\nУЛИЦА ЛЕНИНА\nСМИРНОВА НАТАЛЬЯ\n";
const std::string GREEK = "Αθήνα Θεσσαλονίκη Πάτρα Ηράκλειο\nΠαπαδόπουλος Γεώργιος\nοδός Ερμού\nπλατεία Συντάγματος\n";
const std::string POLISH = "Łódź Kraków Wrocław Poznań Gdańsk\nWiśniewski Wójcik Dąbrowski\nulica Żeromskiego\n"
                           "Częstochowa Białystok Bielsko-Biała\n";
const std::string TURKISH = "İstanbul Şanlıurfa Diyarbakır Eskişehir\nYılmaz Öztürk Doğan Kılıç\nAtatürk caddesi\n"
                            "Muğla Kütahya Tekirdağ\n";

struct TellingCase {
    const char* label;
    std::string text;  // the bytes as a table holds them
    std::string told;  // told_text
    const char* certainty;
};

class Telling : public ::testing::TestWithParam<TellingCase> {};

TEST_P(Telling, TellsThePageOrThatItCannot)
{
    const TellingCase& c = GetParam();
    const ToldCodePage told = told_code_page(c.text);
    EXPECT_EQ(told_text(told), c.told);
    EXPECT_STREQ(certainty_code(told.certainty), c.certainty);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Telling,
    ::testing::Values(
        TellingCase{"cp866", in_page(RUSSIAN, 866), "cp866, told from 191 letters: certain", "certain"},
        TellingCase{"cp1251", in_page(RUSSIAN, 1251), "cp1251, told from 191 letters: certain", "certain"},
        TellingCase{"koi8_r", in_page(RUSSIAN, KOI8_R_CODE_PAGE), "KOI8-R, told from 191 letters: certain",
                    "certain"},
        // Capitals alone: KOI8-R and cp1251 then differ in the letters' shares, not their case.
        TellingCase{"cp1251_capitals", in_page(RUSSIAN_CAPITALS, 1251), "cp1251, told from 58 letters: certain",
                    "certain"},
        TellingCase{"koi8_r_capitals", in_page(RUSSIAN_CAPITALS, KOI8_R_CODE_PAGE),
                    "KOI8-R, told from 58 letters: certain", "certain"},
        TellingCase{"cp1253", in_page(GREEK, 1253), "cp1253, told from 76 letters: certain", "certain"},
        TellingCase{"cp737", in_page(GREEK, 737), "cp737, told from 76 letters: certain", "certain"},
        TellingCase{"cp1250", in_page(POLISH, 1250), "cp1250, told from 14 letters: certain", "certain"},
        TellingCase{"cp852", in_page(POLISH, 852), "cp852, told from 14 letters: certain", "certain"},
        TellingCase{"cp1254", in_page(TURKISH, 1254), "cp1254, told from 16 letters: certain", "certain"},
        // Pages that read every byte of it alike: the likeliest named first, none certain.
        TellingCase{"catalan_cp850", in_page("l'àrea d'herències\nl'església de Sant Martí\nGirona\n", 850),
                    "cp850, cp437 or cp857, told from 4 letters: likely, not certain", "likely"},
        TellingCase{"german_cp1252", in_page("Müller\nKöln\nStraße\nGrüße aus Düsseldorf\n", 1252),
                    "cp1252 most likely, told from 6 letters: cp1254 and cp1250 read every byte of it alike",
                    "alike"},
        TellingCase{"two_names_cp1252", in_page("Müller\nKöln\n", 1252),
                    "cp1252, cp1254 or cp1250, told from 2 letters: likely, not certain", "likely"},
        TellingCase{"utf8", "M\xC3\xBCller\nK\xC3\xB6ln\n\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n",
                    "UTF-8, told from 8 characters: certain", "certain"},
        TellingCase{"utf8_one", "Z\xC3\xBCrich\n", "UTF-8, told from 1 character: likely, not certain", "likely"},
        // Double-byte text: Shift-JIS kana and kanji lie in cp932's core set and
        // outside cp936's; Hangul reads as GB 2312 characters as well.
        TellingCase{"cp932",
                    "\x93\x8C\x8B\x9E\x93\x73\x20\x90\x56\x8F\x68\x8B\xE6\x0A\x82\xC6\x82\xA4\x82\xAB\x82\xE5\x82"
                    "\xA4\x0A\x83\x4A\x83\x5E\x83\x4A\x83\x69\x0A\x91\xE5\x8D\xE3\x8E\x73\x20\x96\x6B\x8B\xE6\n",
                    "cp932, told from 20 characters: certain", "certain"},
        TellingCase{"cp949",
                    "\xBC\xAD\xBF\xEF\x20\xBA\xCE\xBB\xEA\x20\xC0\xCE\xC3\xB5\x0A\xB4\xEB\xB1\xB8\x20\xB4\xEB\xC0\xFC"
                    "\x20\xB1\xA4\xC1\xD6\n",
                    "cannot tell: cp936, cp949 or cp950 read it about as well", "cannot_tell"},
        TellingCase{"ascii", "Smith\nJones\n12 High Street\n", "ASCII only: no page needed", "ascii_only"},
        TellingCase{"nothing", "", "no text to tell it from", "no_text"},
        TellingCase{"binary", std::string("\x01\x02\x03\x04\xFF\xFE\x00\x10\x11\x12", 10),
                    "no page: the text is not in any one page", "mixed"},
        // Two pages in one table: a few Western words in cp850 among Cyrillic
        // in cp1251 leave the page short of certain; as many of each, no page
        // (their bytes pair up as cp936 would have them, but outside its core set).
        TellingCase{"mostly_one_page", in_page(RUSSIAN, 1251) + in_page("Müller Köln Straße Grüße\n", 850),
                    "cp1251, told from 195 letters: likely, not certain", "likely"},
        TellingCase{"mixed_pages",
                    in_page("Иванов Сергей\nМосква\n", 1251) + in_page("Müller Köln Straße Grüße Düsseldorf\n", 850),
                    "cannot tell: it reads as cp936 only loosely", "cannot_tell"}),
    LabelName{});

TEST(Telling, ContradictsANamedPageOnlyWhereItReadsBadly)
{
    const std::string text = in_page(RUSSIAN, 866);
    const ToldCodePage told = told_code_page(text);
    EXPECT_TRUE(text_contradicts_page(text, told, 1252));
    EXPECT_TRUE(text_contradicts_page(text, told, UTF8_CODE_PAGE));
    EXPECT_TRUE(text_contradicts_page(text, told, 1251));
    EXPECT_FALSE(text_contradicts_page(text, told, 866));
    // A page told short of certain contradicts none.
    const std::string few = in_page("Müller\nKöln\n", 1252);
    EXPECT_FALSE(text_contradicts_page(few, told_code_page(few), 850));
    // ISO-8859-1 reads cp1252 text alike where it has no byte from 0x80 to 0x9F.
    const std::string western = in_page("Lefèvre Hélène Gérard François Thérèse Benoît Noël\nGenève\n", 1252);
    EXPECT_FALSE(text_contradicts_page(western, told_code_page(western), ISO_8859_1_CODE_PAGE));
}

TEST(Telling, PagesByTheNamesUsersGive)
{
    struct Named {
        const char* name;
        bool known;
        unsigned page;
    };
    for (const Named& c : {Named{"866", true, 866}, Named{"cp1251", true, 1251}, Named{"CP1252", true, 1252},
                           Named{"windows-1250", true, 1250}, Named{"utf-8", true, UTF8_CODE_PAGE},
                           Named{"UTF8", true, UTF8_CODE_PAGE}, Named{"iso-8859-1", true, ISO_8859_1_CODE_PAGE},
                           Named{"koi8-r", true, KOI8_R_CODE_PAGE}, Named{"936", true, 936}, Named{"ANSI 1252", true, 1252},
                           Named{"1234", false, 0}, Named{"latin9", false, 0}, Named{"", false, 0}}) {
        unsigned page = 0;
        EXPECT_EQ(code_page_of_name(c.name, page), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(page, c.page) << c.name;
        }
    }
    EXPECT_EQ(code_page_label(866), "cp866");
    EXPECT_EQ(code_page_label(UTF8_CODE_PAGE), "UTF-8");
    EXPECT_EQ(pages_text({850, 437, 857}), "cp850, cp437 or cp857");
}

}  // namespace
}  // namespace tabkit::test
