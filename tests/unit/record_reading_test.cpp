// The quick reading of a record, prepared once per walk, against the reading
// spelled out field by field: the damaged-stretch search keeps and leaves out
// records by it, so any record they disagree on would move a stretch.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record_reading.h"

namespace tabkit {
namespace {

using namespace std::string_literals;

// Fields laid end to end behind the deletion flag. record_size starts at 1 for that flag byte, so
// it doubles as the offset of the next field while layout_of builds the list.
struct Layout {
    std::vector<RecordField> fields;
    std::uint32_t record_size = 1;
};

// Each field starts where the one before it ended: C10 then N8 gives offsets 1 and 11 and a record
// size of 19. A field of length 0 shares its offset with the field behind it.
Layout layout_of(const std::vector<std::pair<char, std::uint32_t>>& types)
{
    Layout layout;
    for (const auto& [type, length] : types) {
        RecordField field;
        field.type = type;
        field.offset = layout.record_size;
        field.length = length;
        layout.fields.push_back(field);
        layout.record_size += length;
    }
    return layout;
}

// Every field type, at the lengths that change how it is checked (a date or
// a logical of another length, binary memo pointers, empty fields).
std::vector<Layout> layouts()
{
    // The order and the number both matter. The hard cases take the first layout and spell out
    // values for exactly its fields, and the record total expected of the drawn test counts on
    // five layouts.
    return {
        layout_of({{'C', 10}, {'N', 8}, {'D', 8}, {'L', 1}, {'M', 10}, {'F', 12}}),
        layout_of({{'N', 1}, {'N', 3}, {'C', 1}, {'F', 20}, {'G', 10}, {'P', 10}, {'M', 4}}),
        layout_of({{'D', 6}, {'L', 2}, {'C', 0}, {'N', 0}, {'I', 4}, {'B', 8}, {'T', 8}, {'Y', 8}, {'@', 8}}),
        layout_of({{'N', 5}, {'N', 5}, {'C', 3}, {'C', 3}, {'D', 8}, {'D', 8}, {'L', 1}, {'L', 1}}),
        layout_of({{'C', 254}, {'N', 19}}),
    };
}

// A number from 0 to n - 1; n must not be 0. Taking the remainder, and not a library distribution,
// keeps the draws the same under every standard library, as the standard fixes the generator's
// sequence but not the distributions'.
std::uint32_t pick(std::mt19937& random, std::size_t n)
{
    return static_cast<std::uint32_t>(random() % n);
}

// Bytes that values and damage hold, drawn more often than the rest.
std::uint8_t drawn_byte(std::mt19937& random)
{
    // The s suffix keeps the two NULs inside the string; as a plain literal it would end at the
    // first. The blank behind them also keeps the digit 0 from being read as part of the octal
    // escape.
    static const std::string common = "  \0\0 0123456789+-.,eE*TtFfYyNn?Xa\x1a\xff"s;
    if (pick(random, 4) == 0) {
        return static_cast<std::uint8_t>(pick(random, 256));
    }
    return static_cast<std::uint8_t>(common[pick(random, common.size())]);
}

// A value as a writer leaves it: numbers to the right, text to the left,
// dates, logicals, block numbers; blank, NUL-padded or filled now and then.
std::string real_value(const RecordField& field, std::mt19937& random)
{
    const std::size_t length = field.length;
    // One draw settles the whole shape: 0 is blank, 1 aligns to the wrong side, 2 pads with NULs
    // where the text stands left, 3 fills the field, and 4 to 9 leave the usual form.
    const std::uint32_t style = pick(random, 10);
    if (style == 0) {
        return std::string(length, ' ');
    }
    std::string text;
    switch (field.type) {
    case 'N': case 'F': {
        // The count given to pick must match this list, as it must for the dates and the logicals
        // below: a larger one reads past the end, a smaller one never draws the last entries.
        static const char* const numbers[] = {"12", "-3.25", "1,5", "+7", "1e5", "2.5E-3", "***", ".5", "5.", "0"};
        text = numbers[pick(random, 10)];
        break;
    }
    case 'D': {
        static const char* const dates[] = {"20240131", "19991301", "00000000", "20240100", "2024013 "};
        text = dates[pick(random, 5)];
        break;
    }
    case 'L': text = std::string(1, "TFYN?tx"[pick(random, 7)]); break;
    case 'M': case 'G': case 'P': text = std::to_string(pick(random, 100000)); break;
    // Binary types land here too, so their bytes are letters and digits cut to the field's length,
    // not encoded numbers.
    default: text = "NAME" + std::to_string(pick(random, 1000)); break;
    }
    // Only ever shortens, so the padding length computed below cannot wrap below zero. In a field
    // of length 1, "-3.25" becomes "-".
    text.resize(std::min(text.size(), length));
    // Of the block numbers only those of type M stand right by default; G and P stand left, like
    // text.
    const bool right = (field.type == 'N' || field.type == 'F' || field.type == 'M') ? style != 1 : style == 1;
    std::string value = right ? std::string(length - text.size(), ' ') + text : text + std::string(length - text.size(), ' ');
    if (style == 2 && !right) {
        value = text + std::string(length - text.size(), '\0');
    }
    if (style == 3) {
        // Replaces whatever was drawn above, so the field has no padding at either end, whatever
        // its type.
        value = std::string(length, field.type == 'C' ? 'W' : '9');
    }
    return value;
}

// One entry per field in each list, each set one time in three. The lists are drawn independently,
// so a field can be marked both right and left: the two readings must agree on such mixtures as
// well.
Alignment drawn_alignment(std::size_t n, std::mt19937& random)
{
    Alignment a;
    const auto bits = [&] {
        std::vector<char> v(n);
        for (char& c : v) {
            c = pick(random, 3) == 0 ? 1 : 0;
        }
        return v;
    };
    a.right = bits();
    a.left = bits();
    a.never_nul = bits();
    a.nul_seen = bits();
    a.filled = bits();
    a.nul_pads = pick(random, 2) == 0;
    return a;
}

const char* name_of(Reading r)
{
    return r == Reading::whole ? "whole" : r == Reading::odd ? "odd" : "broken";
}

std::string shown(std::span<const std::uint8_t> record)
{
    std::string text;
    for (const std::uint8_t b : record) {
        text += b >= 0x20 && b < 0x7f ? std::string(1, static_cast<char>(b)) : "\\x" + std::to_string(b);
    }
    return text;
}

// Counts the records by reading, so that the draw shows it reaches all three.
struct Tally {
    // Indexed by the numeric value of Reading, which therefore has to stay within 0 to 2.
    std::int64_t counts[3] = {0, 0, 0};
    std::int64_t disagreements = 0;
};

// The spelled-out reading is the reference and the one tallied; the quick one is only held against
// it.
void compare(const Layout& layout, const Alignment& alignment, const std::vector<std::uint8_t>& record, Tally& tally)
{
    const ReadingCheck check = prepare_reading(layout.fields, alignment, layout.record_size);
    const Reading spelled = reading_of(layout.fields, alignment, record);
    const Reading quick = quick_reading(check, layout.fields, alignment, record);
    ++tally.counts[static_cast<int>(spelled)];
    // The count goes up at every disagreement, but only the first five are printed, so a broken
    // rule does not flood the log. The total is checked at the end of the test.
    if (spelled != quick && ++tally.disagreements <= 5) {
        ADD_FAILURE() << "record " << shown(record) << ": spelled out " << name_of(spelled) << ", quick "
                      << name_of(quick);
    }
}

TEST(QuickReading, AgreesOnDrawnRecords)
{
    // A fixed seed makes a failure repeatable. Adding, removing or reordering any draw changes
    // every record drawn after it.
    std::mt19937 random(29);
    Tally tally;
    for (const Layout& layout : layouts()) {
        for (int round = 0; round < 600; ++round) {
            const Alignment alignment = drawn_alignment(layout.fields.size(), random);
            // Two records as a writer leaves them, for readings shifted into them.
            std::vector<std::uint8_t> sound;
            // Two are needed because a shifted reading runs into the second: at record size 50 the
            // largest shift is 49, and it ends at byte 99 of 100.
            for (int r = 0; r < 2; ++r) {
                sound.push_back(pick(random, 8) == 0 ? '*' : ' ');
                for (const RecordField& field : layout.fields) {
                    const std::string value = real_value(field, random);
                    sound.insert(sound.end(), value.begin(), value.end());
                }
            }
            // Each pass compares four records: the sound one unchanged, then one shifted, one
            // damaged and one random. 5 layouts, 600 rounds, 20 passes and 4 records make 240,000.
            for (int k = 0; k < 20; ++k) {
                // Real-looking, then shifted by a few bytes either way, then
                // with random bytes laid over part of it, then random throughout.
                std::vector<std::uint8_t> record(sound.begin(), sound.begin() + layout.record_size);
                compare(layout, alignment, record, tally);
                const std::size_t shift = 1 + pick(random, (layout.record_size - 1));
                record.assign(sound.begin() + static_cast<std::ptrdiff_t>(shift),
                              sound.begin() + static_cast<std::ptrdiff_t>(shift + layout.record_size));
                // A record without a valid flag is broken whatever its fields hold. Setting a
                // blank in half of them lets the shifted values themselves decide.
                record[0] = pick(random, 2) == 0 ? ' ' : record[0];
                compare(layout, alignment, record, tally);
                record.assign(sound.begin(), sound.begin() + layout.record_size);
                const std::size_t from = pick(random, layout.record_size);
                // The end is drawn again at every step, so the run is at least one byte and at
                // most six, with short runs the likelier. It stops at the record's end, and it may
                // start on the flag.
                for (std::size_t b = from; b < std::min<std::size_t>(layout.record_size, from + pick(random, 6) + 1); ++b) {
                    record[b] = drawn_byte(random);
                }
                compare(layout, alignment, record, tally);
                for (std::uint8_t& b : record) {
                    b = drawn_byte(random);
                }
                // Three in four get a blank flag, for the same reason as the shifted records
                // above.
                record[0] = pick(random, 4) == 0 ? record[0] : ' ';
                compare(layout, alignment, record, tally);
            }
        }
    }
    EXPECT_EQ(tally.disagreements, 0);
    // 240,000 records, each reading drawn often enough to count.
    EXPECT_EQ(tally.counts[0] + tally.counts[1] + tally.counts[2], 240000);
    for (const std::int64_t count : tally.counts) {
        // Agreement alone would mean little if nearly all records read the same way. This fails
        // when a change to the draw leaves one of the readings rare.
        EXPECT_GT(count, 10000);
    }
}

// A record of the first layout with the reading that both functions must give it. The drawn test
// only compares the two, so a mistake they share would show here alone.
struct HardCase {
    const char* label;
    char flag;
    std::vector<std::string> values;  // C10 N8 D8 L1 M10 F12, each its field's length
    const char* rules;                // per field: r right, l left, n never NUL, s NUL seen, f filled, - none
    bool nul_pads;
    Reading reading;
};

class QuickReadingHard : public ::testing::TestWithParam<HardCase> {};

TEST_P(QuickReadingHard, ReadsAsSpelledOut)
{
    const HardCase& c = GetParam();
    // Held by value: the list layouts() returns is gone at the end of this statement, and a
    // reference into it would dangle.
    const Layout layout = layouts().front();
    std::vector<std::uint8_t> record{static_cast<std::uint8_t>(c.flag)};
    Alignment alignment;
    const std::string rules = c.rules;
    ASSERT_EQ(c.values.size(), layout.fields.size());
    for (std::size_t k = 0; k < layout.fields.size(); ++k) {
        // A value of the wrong length would move every field behind it. It also catches a
        // NUL-padded value written without the s suffix, which would come out short.
        ASSERT_EQ(c.values[k].size(), layout.fields[k].length) << c.values[k];
        record.insert(record.end(), c.values[k].begin(), c.values[k].end());
        // One letter sets at most one rule for a field, and '-' sets none. Combined rules are met
        // only in the drawn test.
        const char r = rules[k];
        alignment.right.push_back(r == 'r' ? 1 : 0);
        alignment.left.push_back(r == 'l' ? 1 : 0);
        alignment.never_nul.push_back(r == 'n' ? 1 : 0);
        alignment.nul_seen.push_back(r == 's' ? 1 : 0);
        alignment.filled.push_back(r == 'f' ? 1 : 0);
    }
    alignment.nul_pads = c.nul_pads;
    const ReadingCheck check = prepare_reading(layout.fields, alignment, layout.record_size);
    // Compared by name so that a failure prints the word. The std::string makes it a comparison of
    // contents, not of two pointers.
    EXPECT_EQ(name_of(reading_of(layout.fields, alignment, record)), std::string(name_of(c.reading)));
    EXPECT_EQ(name_of(quick_reading(check, layout.fields, alignment, record)), std::string(name_of(c.reading)));
}

const std::string TEXT = "SMITH     ";
const std::string NUMBER = "   12.50";
const std::string DATE = "20240131";
const std::string POINTER = "      1234";
// One blank behind the number is its only difference in alignment from FLOAT_RIGHT. Under the rule
// r that blank makes the record broken, or merely odd where the writer pads with NULs.
const std::string FLOAT = "     -1.5e3 ";
const std::string FLOAT_RIGHT = "      -1.5e3";

// Several cases differ from a neighbour in little, to pin where a reading changes: a date of month
// 13 is broken but one of zeros is whole, and NULs behind a text are odd but broken once they run
// on through the number field.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickReadingHard,
    ::testing::Values(
        HardCase{"sound", ' ', {TEXT, NUMBER, DATE, "T", POINTER, FLOAT_RIGHT}, "lrrlrr", false, Reading::whole},
        HardCase{"deleted and blank", '*', {"          ", "        ", "        ", " ", "          ", "            "},
                 "------", false, Reading::whole},
        HardCase{"no flag", 'X', {TEXT, NUMBER, DATE, "T", POINTER, FLOAT_RIGHT}, "------", false, Reading::broken},
        HardCase{"a number read across fields", ' ', {TEXT, NUMBER, DATE, "T", POINTER, FLOAT}, "lrrlrr", false,
                 Reading::broken},
        HardCase{"the same where the writer pads with NULs", ' ', {TEXT, NUMBER, DATE, "T", POINTER, FLOAT}, "lrrlrr",
                 true, Reading::odd},
        HardCase{"a text short of a field its writer fills", ' ', {TEXT, NUMBER, DATE, "T", POINTER, FLOAT_RIGHT}, "rrrlrr",
                 false, Reading::odd},
        HardCase{"a text that begins blank", ' ', {"     SMITH", NUMBER, DATE, "T", POINTER, FLOAT_RIGHT}, "lrrlrr",
                 false, Reading::odd},
        HardCase{"a blank number both ends always hold", ' ', {TEXT, "        ", DATE, "T", POINTER, FLOAT_RIGHT},
                 "lfrlrr", false, Reading::odd},
        HardCase{"asterisks fill a number", ' ', {TEXT, "********", DATE, "?", POINTER, "************"}, "lrrlrr",
                 false, Reading::whole},
        HardCase{"an exponent without digits", ' ', {TEXT, NUMBER, DATE, "T", POINTER, "        1.5e"}, "------",
                 false, Reading::broken},
        HardCase{"month 13", ' ', {TEXT, NUMBER, "20241331", "T", POINTER, FLOAT_RIGHT}, "------", false,
                 Reading::broken},
        HardCase{"a date of zeros", ' ', {TEXT, NUMBER, "00000000", "T", POINTER, FLOAT_RIGHT}, "------", false,
                 Reading::whole},
        HardCase{"a logical that is none", ' ', {TEXT, NUMBER, DATE, "x", POINTER, FLOAT_RIGHT}, "------", false,
                 Reading::broken},
        HardCase{"a block number with a letter", ' ', {TEXT, NUMBER, DATE, "T", "      12a4", FLOAT_RIGHT}, "------",
                 false, Reading::broken},
        HardCase{"a NUL in a date of a writer without them", ' ', {TEXT, NUMBER, "2024013\0"s, "T", POINTER, FLOAT_RIGHT},
                 "------", false, Reading::broken},
        HardCase{"text padded with NULs", ' ', {"SMITH\0\0\0\0\0"s, NUMBER, DATE, "T", POINTER, FLOAT_RIGHT}, "n-----",
                 true, Reading::odd},
        HardCase{"zeros across two fields", ' ',
                 {"SMITH\0\0\0\0\0"s, std::string(8, '\0'), DATE, "T", POINTER, FLOAT_RIGHT}, "nsss--", true,
                 Reading::broken}),
    [](const ::testing::TestParamInfo<HardCase>& param_info) {
        // Test names may hold only letters, digits and underscores, so "month 13" becomes
        // "month_13". Labels must still differ after this, or two tests would share a name.
        std::string name;
        for (const char c : std::string(param_info.param.label)) {
            // The cast matters for bytes above 0x7F: where char is signed they would be negative,
            // which isalnum does not allow.
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name;
    });

}  // namespace
}  // namespace tabkit
