// What real writers put in a table is no damage: each habit as a small table
// that tabcheck calls sound (with a note where one helps) and that
// `tabrescue --yes` leaves byte for byte as it was; the structural index flag
// without its index is the one finding, and the one byte that changes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "run_program.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

// A III/IV table of any version: intro, slots, terminator, the bytes behind it
// (a backlink), the records and the end-of-file marker.
Bytes table_of(std::uint8_t version, const std::vector<Bytes>& slots, const Bytes& behind, const Bytes& records,
               std::uint32_t count, std::uint16_t record_size)
{
    Bytes table = intro3(count, static_cast<std::uint16_t>(32 + 32 * slots.size() + 1 + behind.size()), record_size,
                         version);
    for (const Bytes& slot : slots) {
        table = table + slot;
    }
    return table + Bytes{0x0D} + behind + records + Bytes{0x1A};
}

// Each descriptor's bytes 12 to 15 set to what `value(k, offset, length)` gives.
template <class Value>
Bytes with_displacements(Bytes table, const std::vector<std::uint32_t>& lengths, Value value)
{
    std::uint32_t offset = 1;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const std::uint32_t v = value(k, offset, lengths[k]);
        table = with_bytes(table, 32 + 32 * k + 12,
                           {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
        offset += lengths[k];
    }
    return table;
}

Bytes le(std::uint64_t value, std::size_t bytes)
{
    Bytes out;
    for (std::size_t k = 0; k < bytes; ++k) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    }
    return out;
}

// FoxPro 2 with a character field of 300 bytes (length byte 44, decimals
// byte 1) and each field's offset in its descriptor, as FoxPro writes them.
Bytes foxpro_long_text()
{
    const Bytes records = bytes_of(" ") + Bytes(300, 'a') + bytes_of(" 12") + bytes_of(" ") + Bytes(300, 'b') +
                          bytes_of("  7");
    Bytes table = table_of(0xF5, {slot3("TEXT", 'C', 44, 1), slot3("QTY", 'N', 3)}, {}, records, 2, 304);
    return with_displacements(table, {300, 3}, [](std::size_t, std::uint32_t offset, std::uint32_t) { return offset; });
}

// Visual FoxPro currency with 4 decimals and a double with 2, as it writes
// them, and field flags 0x02 (null) on a free table's fields.
Bytes visual_foxpro_decimals()
{
    const Bytes records = bytes_of(" ") + le(123456, 8) + le(0x4028000000000000ULL, 8) + bytes_of(" ") +
                          le(5000, 8) + le(0x3FF0000000000000ULL, 8);
    Bytes table = table_of(0x30, {slot3("PRICE", 'Y', 8, 4), slot3("RATE", 'B', 8, 2)}, Bytes(263, 0), records, 2, 17);
    return with_displacements(table, {8, 8}, [](std::size_t, std::uint32_t offset, std::uint32_t) { return offset; });
}

// Types of other versions that libraries write under 0x03, at their own lengths.
Bytes library_types()
{
    const Bytes record = bytes_of(" ") + le(42, 4) + le(15000, 8) + le(0x0025906A00000000ULL, 8) + le(7, 4);
    return table_of(0x03, {slot3("COUNT", 'I', 4), slot3("PRICE", 'Y', 8), slot3("WHEN", 'T', 8), slot3("ID", '+', 4)},
                    {}, record + with_byte(record, 1, 43), 2, 25);
}

Bytes people_with(const std::vector<Bytes>& slots, const Bytes& records, std::uint32_t count)
{
    return table_of(0x03, slots, {}, records, count, 22);
}

// A NUL behind the terminator, counted in the header size, as the npm dbffile writer pads.
Bytes padded_table(std::uint8_t version, const std::vector<Bytes>& slots, const Bytes& records, std::uint32_t count,
                   std::uint16_t record_size)
{
    return table_of(version, slots, {0}, records, count, record_size);
}

// Visual FoxPro's own field kinds with no backlink, as that writer leaves it out.
Bytes visual_foxpro_without_backlink()
{
    const Bytes record = bytes_of(" Ann") + le(42, 4) + le(15000, 8) + le(2451545, 8);
    return padded_table(0x30, {slot3("NAME", 'C', 3), slot3("COUNT", 'I', 4), slot3("PRICE", 'Y', 8, 4),
                               slot3("WHEN", 'T', 8)},
                        record + with_byte(record, 1, 'B'), 2, 24);
}

// A Clipper character field of 300 bytes (length byte 44, decimals byte 1)
// holding short text, and a number in every record.
Bytes long_text_records(int records)
{
    Bytes all;
    for (int r = 0; r < records; ++r) {
        all = all + bytes_of(" tree " + std::to_string(r)) + Bytes(301 - 6 - std::to_string(r).size(), ' ') +
              bytes_of("  " + std::to_string(r));
    }
    return all;
}

Bytes long_text_table(int records, std::uint32_t count)
{
    return table_of(0x03, {slot3("TEXT", 'C', 44, 1), slot3("QTY", 'N', 3)}, {}, long_text_records(records), count, 304);
}

// Without its end-of-file marker, and `more` behind the records.
Bytes unmarked(Bytes table, const Bytes& more)
{
    table.pop_back();
    return table + more;
}

struct Habit {
    const char* label;
    Bytes table;
    std::string notes;  // standard output's notes, each line whole; empty for none
};

class WritersHabits : public ScratchTest, public ::testing::WithParamInterface<Habit> {};

TEST_P(WritersHabits, AreSoundAndLeftByteForByte)
{
    const Habit& h = GetParam();
    write("T.DBF", h.table);

    const RunResult check = run_program(tabcheck_path(), {"T"}, dir());
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, CHECK_BANNER);
    const std::string tail = (h.notes.empty() ? "" : "\n" + h.notes) + "\n\t        verdict: sound\n";
    ASSERT_GE(check.out.size(), tail.size()) << check.out;
    EXPECT_EQ(check.out.substr(check.out.size() - tail.size()), tail) << check.out;

    const RunResult rescue = run_program(tabrescue_path(), {"--yes", "T"}, dir());
    EXPECT_EQ(rescue.status, 0);
    EXPECT_EQ(rescue.err, RESCUE_BANNER);
    EXPECT_EQ(rescue.out, "\tReading table ....\n" + tail + "\tNothing to rescue.\n");
    EXPECT_BYTES_EQ(read("T.DBF"), h.table);
    EXPECT_FALSE(exists("T.DBF.undo"));
}

const std::vector<std::uint32_t> PEOPLE_LENGTHS{10, 3, 8};

Bytes zero_point_table()
{
    return people_with(people_slots(),
                       bytes_of(" Alice     0 .19900101 Bob       0 .19830515 Cy        0 .19770202 Dan       0 .19650303"),
                       4);
}

Bytes end_offsets_table()
{
    return with_displacements(people_table(), PEOPLE_LENGTHS,
                              [](std::size_t, std::uint32_t offset, std::uint32_t length) { return offset + length; });
}

INSTANTIATE_TEST_SUITE_P(
    Habits, WritersHabits,
    ::testing::Values(
        // Descriptor bytes 12 to 15: a memory address (dBASE III, Clipper, CodeBase) ...
        Habit{"memory_address_in_descriptors",
              with_displacements(people_table(), PEOPLE_LENGTHS,
                                 [](std::size_t k, std::uint32_t, std::uint32_t) {
                                     return 0x6B2A0F00U + 0x20U * static_cast<std::uint32_t>(k);
                                 }),
              ""},
        // ... the offset behind the field (Perl XBase, in its Visual FoxPro tables too) ...
        Habit{"end_offset_in_descriptors", end_offsets_table(), ""},
        Habit{"end_offset_in_visual_foxpro_descriptors",
              with_displacements(visual_foxpro_decimals(), {8, 8},
                                 [](std::size_t, std::uint32_t offset, std::uint32_t length) { return offset + length; }),
              ""},
        // ... and FoxPro 2's offsets behind a character field longer than 255.
        Habit{"foxpro_offsets_behind_a_long_text", foxpro_long_text(), ""},
        // Bytes 18 to 31 outside Visual FoxPro: work area, flags, index marks.
        Habit{"leftovers_in_descriptor_bytes_18_to_31",
              with_byte(with_byte(with_byte(people_table(), 32 + 18, 0x01), 32 + 32 + 20, 0x03), 32 + 64 + 31, 0x01),
              ""},
        Habit{"visual_foxpro_currency_and_double_decimals", with_byte(visual_foxpro_decimals(), 32 + 18, 0x02), ""},
        // Punctuation in names, and a national letter in one name where the table names its code page.
        Habit{"punctuation_in_names",
              people_with({slot3("NAME-1", 'C', 10), slot3("A.G:E", 'N', 3), slot3("BORN!\"", 'D', 8)},
                          people_records(), 2),
              ""},
        Habit{"national_letter_in_one_name",
              with_byte(people_with({slot3("NAME", 'C', 10), slot3("M\xDCNZE", 'N', 3), slot3("BORN", 'D', 8)},
                                    people_records(), 2),
                        29, 0x03),
              ""},
        Habit{"library_types_under_dbase_iii", library_types(),
              "\t           note: field 1 COUNT: type I, which a dBASE III table does not\n"
              "\t                 have, as some writers store it\n"
              "\t           note: field 2 PRICE: type Y, which a dBASE III table does not\n"
              "\t                 have, as some writers store it\n"
              "\t           note: field 3 WHEN: type T, which a dBASE III table does not\n"
              "\t                 have, as some writers store it\n"
              "\t           note: field 4 ID: type +, which a dBASE III table does not\n"
              "\t                 have, as some writers store it\n"},
        Habit{"dates_of_ten_bytes",
              table_of(0x03, {slot3("NAME", 'C', 10), slot3("BORN", 'D', 10)}, {},
                       bytes_of(" Alice     1990-01-01 Bob       1983-05-15"), 2, 21),
              "\t           note: field 2 BORN: type D of 10 bytes, where that type is 8,\n"
              "\t                 as some writers store it\n"},
        // A language driver that python3-dbf reads as UTF-8.
        Habit{"utf8_language_driver", with_byte(people_table(), 29, 0xF0), ""},
        // Values that do not parse in records that lie where every stated fact says.
        Habit{"numbers_stored_as_zero_point",
              people_with(people_slots(), bytes_of(" Alice     0 .19900101 Bob       0 .19830515 Cy        0 .19770202"
                                                   " Dan       0 .19650303"),
                          4),
              "\t           note: 4 values do not read as their fields' types say, in\n"
              "\t                 records that lie where the header says (data damage,\n"
              "\t                 not the header's): record 1 AGE \"0 .\", record 2 AGE \"0\n"
              "\t                 .\", record 3 AGE \"0 .\", ...\n"},
        Habit{"one_impossible_date_in_a_small_table",
              people_with(people_slots(), bytes_of(" Alice      3019901341 Bob        4119830515"), 2),
              "\t           note: 1 value does not read as its field's type says, in\n"
              "\t                 records that lie where the header says (data damage,\n"
              "\t                 not the header's): record 1 BORN \"19901341\"\n"}),
    LabelName{});

struct Textbook {
    const char* label;
    Bytes damaged;
    Bytes rescued;  // the writer's bytes, but for the date a lost intro leaves to tabglean's
};

class HabitTablesDamaged : public ScratchTest, public ::testing::WithParamInterface<Textbook> {};

// A table with a writer's habit, damaged in a textbook way, comes back to its
// writer's bytes: the habit is neither in the way nor mended.
TEST_P(HabitTablesDamaged, ComeBackToTheWritersBytes)
{
    const Textbook& t = GetParam();
    write("T.DBF", t.damaged);
    const RunResult rescue = run_program(tabrescue_path(), {"--yes", "T"}, dir());
    EXPECT_EQ(rescue.status, 0) << rescue.out << rescue.err;
    EXPECT_BYTES_EQ(read("T.DBF"), t.rescued);
    EXPECT_EQ(run_program(tabcheck_path(), {"T"}, dir()).status, 0);
}

const Bytes LOST_INTRO_DATE{89, 12, 25};

INSTANTIATE_TEST_SUITE_P(
    Damages, HabitTablesDamaged,
    ::testing::Values(
        Textbook{"end_offsets_count_zero", with_byte(end_offsets_table(), 4, 0), end_offsets_table()},
        Textbook{"end_offsets_intro_zeroed", zero_intro(end_offsets_table()),
                 with_bytes(end_offsets_table(), 1, LOST_INTRO_DATE)},
        Textbook{"zero_point_values_count_zero", with_byte(zero_point_table(), 4, 0), zero_point_table()},
        // Only the descriptors are left to tell the layout, and they tell one.
        Textbook{"zero_point_values_intro_zeroed", zero_intro(zero_point_table()),
                 with_bytes(zero_point_table(), 1, LOST_INTRO_DATE)},
        Textbook{"library_types_count_zero", with_byte(library_types(), 4, 0), library_types()},
        Textbook{"visual_foxpro_decimals_intro_zeroed", zero_intro(visual_foxpro_decimals()),
                 with_bytes(visual_foxpro_decimals(), 1, LOST_INTRO_DATE)},
        // The fields call for Visual FoxPro's version byte, a pad byte or none before the records.
        Textbook{"visual_foxpro_without_backlink_intro_zeroed", zero_intro(visual_foxpro_without_backlink()),
                 with_bytes(visual_foxpro_without_backlink(), 1, LOST_INTRO_DATE)},
        Textbook{"visual_foxpro_without_backlink_no_records_intro_zeroed",
                 zero_intro(padded_table(0x30, {slot3("COUNT", 'I', 4)}, {}, 0, 5)),
                 with_bytes(padded_table(0x30, {slot3("COUNT", 'I', 4)}, {}, 0, 5), 1, LOST_INTRO_DATE)},
        // No record, a pad byte, and a record begun behind it: the stated sizes tell it.
        Textbook{"pad_byte_no_records_crash_while_appending",
                 unmarked(padded_table(0x03, people_slots(), {}, 0, 22), bytes_of(" Ann       ")),
                 padded_table(0x03, people_slots(), {}, 0, 22)},
        // Long text lines up at any step; the numbers, the sizes and the count tell the cut.
        Textbook{"long_text_last_record_cut", cut(long_text_table(4, 4), 97 + 3 * 304 + 150), long_text_table(3, 3)},
        Textbook{"long_text_crash_while_appending", unmarked(long_text_table(4, 4), cut(long_text_records(1), 150)),
                 long_text_table(4, 4)}),
    LabelName{});

// After a lost intro, Visual FoxPro's own field kinds call for its version
// byte though no backlink is there; the plan names the choice nothing rules out.
TEST_F(ScratchTest, VisualFoxProKindsWithoutBacklinkNameTheOtherVersionChoice)
{
    const Bytes damaged = zero_intro(visual_foxpro_without_backlink());
    write("T.DBF", damaged);
    const RunResult run = run_program(tabrescue_path(), {"--dry-run", "T"}, dir());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, RESCUE_BANNER +
                           "WARNING - Version byte 0x00 is none that a dBASE table carries\n"
                           "WARNING - Stated header size 0 differs from where the records start, 162\n"
                           "WARNING - Stated record size 0 differs from 1 + the field lengths, 24\n"
                           "WARNING - Stated record count 0 differs from the records present, 2\n");
    EXPECT_EQ(run.out, "\tReading table ....\n"
                       "\n"
                       "\t           note: 1 byte between the header terminator and the records\n"
                       "\n"
                       "\t        verdict: not sound\n"
                       "\n"
                       "\tRescue plan ....\n"
                       "\t  at 0: 00 -> 30\n"
                       "\t\tversion 0x00 -> 0x30: fields of Visual FoxPro's own kinds,\n"
                       "\t\tthough no backlink is there; nothing tells it from 0x03, which\n"
                       "\t\tsome libraries write over such fields, the other choice\n"
                       "\t  at 1: 00 00 00 -> 59 0C 19\n"
                       "\t\tdate of last update not a date (0 0 0) -> 1989-12-25, today\n"
                       "\t  at 4: 00 00 00 00 -> 02 00 00 00\n"
                       "\t\trecord count 0 -> 2: 2 whole records behind the header\n"
                       "\t  at 8: 00 00 -> A2 00\n"
                       "\t\theader size 0 -> 162: the records line up there\n"
                       "\t  at 10: 00 00 -> 18 00\n"
                       "\t\trecord size 0 -> 24: 1 + the field lengths\n"
                       "\n"
                       "\tThe first record, read at the new layout ....\n"
                       "\t    NAME       : Ann\n"
                       "\t    COUNT      : 42\n"
                       "\t    PRICE      : 1.5000\n"
                       "\t    WHEN       : 2000-01-01 00:00:00\n"
                       "\tDry run: nothing changed.\n");
    EXPECT_BYTES_EQ(read("T.DBF"), damaged);
}

// Values that fail in many ways over the fields, at sizes that fit the file:
// another table's header over these records, which values do condemn.
TEST_F(ScratchTest, ValuesThatFailEverywhereCondemnAHeaderThatFits)
{
    Bytes records;
    for (const char* name : {"Alice", "Bob", "Cy", "Dan", "Eve", "Flo"}) {
        std::string record = std::string(" ") + name;
        record.resize(22, 'x');
        records = records + bytes_of(record);
    }
    const Bytes table = table_of(0x03, {slot3("NUM", 'N', 10), slot3("DAT", 'D', 8), slot3("QTY", 'N', 3)}, {},
                                 records, 6, 22);
    write("T.DBF", table);
    const RunResult check = run_program(tabcheck_path(), {"-q", "T"}, dir());
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "T.DBF: not sound: records out of place; rescue: tabrescue T.DBF SOUND\n"
                         "1 table: 0 sound, 1 not sound, 0 unreadable or not tables\n");
    EXPECT_BYTES_EQ(read("T.DBF"), table);
}

// The structural index flag without its index beside the table: FoxPro
// refuses the table, so that is the one finding, and the flag the one byte
// the rescue changes, whatever else the table's writer left in it.
TEST_F(ScratchTest, IndexFlagWithoutItsIndexIsTheOneFindingAndTheOneByteChanged)
{
    const Bytes table = with_byte(with_byte(end_offsets_table(), 32 + 18, 0x01), 28, 0x01);
    write("T.DBF", table);

    const RunResult check = run_program(tabcheck_path(), {"-q", "T"}, dir());
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.out, "T.DBF: not sound: index file missing; rescue: tabrescue T.DBF\n"
                         "1 table: 0 sound, 1 not sound, 0 unreadable or not tables\n");

    const RunResult rescue = run_program(tabrescue_path(), {"--yes", "T"}, dir());
    EXPECT_EQ(rescue.status, 0) << rescue.out;
    EXPECT_BYTES_EQ(read("T.DBF"), with_byte(table, 28, 0x00));
    EXPECT_TRUE(exists("T.DBF.undo"));
}

}  // namespace
}  // namespace tabkit::test
