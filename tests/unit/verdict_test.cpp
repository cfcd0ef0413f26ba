// The judgement on plain facts: what is damage, what is a note, and the
// rescue that fits, one row per kind of table and damage.
#include <vector>

#include <gtest/gtest.h>

#include "table_fixture.h"
#include "verdict.h"

namespace tabkit::test {
namespace {


// Builds a field list that read cleanly to its end. The end is 32 bytes of intro, 32 for each
// descriptor and one terminator byte, so 3 fields give 32 * 3 + 33 = 129, the header size the
// sound table states.
DescriptorList whole_list(std::uint16_t fields, std::uint32_t record_size)
{
    DescriptorList list;
    list.fields = fields;
    list.slots_listed = fields;
    list.whole = true;
    list.end = 32U * fields + 33U;
    list.record_size = record_size;
    return list;
}

// Sets the count by file size and the count found by walking to the same number, as in a table
// with no early marker. with_marker_at() later pulls the two apart.
RecordWalk walk_at(std::uint32_t header_size, std::uint32_t record_size, std::int64_t records, RecordTail tail)
{
    RecordWalk walk;
    walk.header_size = header_size;
    walk.record_size = record_size;
    walk.by_size = records;
    walk.records = records;
    walk.tail = tail;
    return walk;
}

// A III table of 3 fields, header 129, record size 22, 10 records and the marker.
TableFacts facts_of_sound_table()
{
    // The baseline the rows start from. Intro, field list and walk agree on header 129, record
    // size 22 and 10 records, so a row that changes one fact shows what that fact alone brings
    // about. Change a number here and the helpers that repeat 22, 129 or 221 must change with it.
    TableFacts facts;
    facts.file_size = 129 + 220 + 1;
    facts.intro = IntroFields{0x03, TableLayout::III_IV, TableDate{124, 3, 14}, 10, 129, 22};
    facts.list = whole_list(3, 22);
    facts.salvage = SalvageForecast{true, true, 22};
    facts.placement.found = true;
    facts.placement.certain = true;
    facts.placement.walked = true;
    facts.placement.walk = walk_at(129, 22, 10, RecordTail::marker);
    facts.placement.start = RecordStart::terminator;
    return facts;
}

// One row: the facts to judge and the verdict expected. The last three members have defaults
// because the test compares them just for the routes that use them, so a row with another route
// can leave them off.
struct Judgement {
    const char* label;
    TableFacts facts;
    std::vector<Damage> damages;
    std::vector<Note> notes;
    Route route;
    Obstacle obstacle;
    char type_char = '3';
    std::int64_t count = 0;
    bool count_by_estimate = true;
};

// Strips each finding down to its kind and keeps the order. The comparison is of whole vectors, so
// a row must list its damages in the order judge_table() reports them, and an extra or repeated
// finding fails it.
std::vector<Damage> kinds(const std::vector<DamageFinding>& findings)
{
    std::vector<Damage> all;
    for (const DamageFinding& f : findings) {
        all.push_back(f.kind);
    }
    return all;
}

std::vector<Note> kinds(const std::vector<NoteFinding>& findings)
{
    std::vector<Note> all;
    for (const NoteFinding& f : findings) {
        all.push_back(f.kind);
    }
    return all;
}

class Judge : public ::testing::TestWithParam<Judgement> {};

TEST_P(Judge, FindsTheDamageAndChoosesTheRescue)
{
    const Judgement& j = GetParam();
    const Verdict verdict = judge_table(j.facts);
    EXPECT_EQ(kinds(verdict.damages), j.damages);
    EXPECT_EQ(kinds(verdict.notes), j.notes);
    EXPECT_EQ(verdict.rescue.route, j.route);
    EXPECT_EQ(verdict.rescue.obstacle, j.obstacle);
    // The type character matters just where a salvage is the route. Rows with other routes carry
    // the default '3', which says nothing about their table.
    if (j.route == Route::salvage) {
        EXPECT_EQ(verdict.rescue.type_char, j.type_char);
    }
    // Salvage and count both give a number of records, so these two routes also check the number
    // and whether it is an estimate.
    if (j.route == Route::salvage || j.route == Route::count) {
        EXPECT_EQ(verdict.rescue.count, j.count);
        EXPECT_EQ(verdict.rescue.count_by_estimate, j.count_by_estimate);
    }
}

// Zeroes the version, date, count, header size and record size but leaves the field list and the
// placement alone. What a rescue can still learn must then come from the descriptors and the
// records.
TableFacts with_intro_lost(TableFacts facts)
{
    facts.intro = IntroFields{0x00, TableLayout::III_IV, TableDate{0, 0, 0}, 0, 0, 0};
    return facts;
}

// Ends the walk at an early marker while the count by size stays as it was. With 10 records by
// size and the marker after 7, (10 - 7) * 22 = 66 bytes lie behind it. The flag tells whether
// those bytes read as sound records, which turns the expected outcome from a count rescue into an
// obstacle.
TableFacts with_marker_at(TableFacts facts, std::int64_t records, bool sound_records_behind)
{
    facts.placement.walk.records = records;
    facts.placement.walk.behind_marker = (facts.placement.walk.by_size - records) * 22;
    facts.placement.walk.records_behind_marker = sound_records_behind;
    facts.placement.marker_amid_records = sound_records_behind;
    return facts;
}

TableFacts with_count(TableFacts facts, std::uint32_t count)
{
    facts.intro.record_count = count;
    return facts;
}

TableFacts with_fields(TableFacts facts, std::uint16_t fields)
{
    facts.list.fields = fields;
    // The header grows with the fields and the walk has to start at its new end: 129 fields give
    // 32 * 129 + 33 = 4161. The intro's own header size is not updated, so this suits a table
    // whose intro is already lost.
    facts.list.end = 32U * fields + 33U;
    facts.placement.walk.header_size = facts.list.end;
    // 221 is the 10 records of 22 bytes and the marker byte.
    facts.file_size = facts.list.end + 221;
    return facts;
}

// Overwrites the version byte as well, so rows with a lost intro pass 0 to keep it lost.
// MemoFormat::none here means memo fields with no memo file, which is a damage of its own.
TableFacts with_memo(TableFacts facts, std::uint8_t version, MemoFormat memo)
{
    facts.intro.version = version;
    facts.list.memo_fields = true;
    facts.memo.format = memo;
    return facts;
}

TableFacts unsure(TableFacts facts)
{
    facts.placement.certain = false;
    return facts;
}

// The walk keeps its place but meets 3 odd records, beginning with the first. With a sound intro
// this is judged as damage to the records; with a lost one, as a layout that was not found.
TableFacts lines_up_nowhere(TableFacts facts)
{
    facts.placement.found = false;
    facts.placement.walk.odd = 3;
    facts.placement.walk.first_odd = 0;
    return facts;
}

// The placement stays found, so the header size, record size and count are still judged beside the
// missing terminator.
TableFacts gone(TableFacts facts)
{
    facts.list.whole = false;
    return facts;
}

// Resets the placement to its defaults, since a file cut to 100 bytes ends before the header's 129
// and holds no records to place.
TableFacts shorter(TableFacts facts, std::int64_t size)
{
    facts.file_size = size;
    facts.placement = RecordPlacement{};
    return facts;
}

TableFacts behind_backlink(TableFacts facts, std::uint8_t version)
{
    facts.intro.version = version;
    // The records begin 263 bytes later, at 392, and the file grows by as much, so the count of 10
    // still fits.
    facts.placement.walk.header_size = 129 + 263;
    facts.placement.start = RecordStart::backlink;
    facts.file_size += 263;
    return facts;
}

// What a wholly zeroed intro yields when the records still line up, in reporting order. Rows where
// another finding falls between these four must spell the list out.
const std::vector<Damage> INTRO_DAMAGE{Damage::unknown_version, Damage::header_size_off, Damage::record_size_off,
                                       Damage::count_off};

INSTANTIATE_TEST_SUITE_P(
    Facts, Judge,
    ::testing::Values(
        Judgement{"sound", facts_of_sound_table(), {}, {}, Route::none, Obstacle::none},
        Judgement{"no_marker_is_a_note",
                  [] {
                      TableFacts f = facts_of_sound_table();
                      // The count still agrees with the walk, so a missing end marker is a note
                      // and calls for no rescue.
                      f.placement.walk.tail = RecordTail::nothing;
                      return f;
                  }(),
                  {}, {Note::no_marker}, Route::none, Obstacle::none},
        Judgement{"count_by_estimate",
                  [] {
                      TableFacts f = facts_of_sound_table();
                      // The intro says 0 and the walk finds 10. With no early marker to stop at,
                      // the 10 counts as an estimate, unlike the 7 in the next row.
                      f.intro.record_count = 0;
                      return f;
                  }(),
                  {Damage::count_off}, {}, Route::count, Obstacle::none, '3', 10, true},
        Judgement{"count_up_to_an_early_marker", with_marker_at(facts_of_sound_table(), 7, false),
                  {Damage::count_off}, {Note::bytes_behind_marker}, Route::count, Obstacle::none, '3', 7, false},
        Judgement{"marker_amid_sound_records", with_marker_at(facts_of_sound_table(), 7, true),
                  {Damage::count_off, Damage::marker_amid_records}, {}, Route::none, Obstacle::marker_amid_records},
        // A lost count says nothing either way: the sound records behind the marker may be the table's.
        Judgement{"count_lost_before_a_marker_amid_sound_records",
                  with_count(with_marker_at(facts_of_sound_table(), 7, true), 0),
                  {Damage::count_off, Damage::marker_amid_records}, {}, Route::none, Obstacle::marker_amid_records},
        Judgement{"intro_lost", with_intro_lost(facts_of_sound_table()), INTRO_DAMAGE, {}, Route::salvage,
                  Obstacle::none, '3', 10, true},
        Judgement{"intro_lost_past_128_fields", with_fields(with_intro_lost(facts_of_sound_table()), 129),
                  INTRO_DAMAGE, {}, Route::salvage, Obstacle::none, '4', 10, true},
        Judgement{"intro_lost_memo_dbt_iv", with_memo(with_intro_lost(facts_of_sound_table()), 0, MemoFormat::dbt_iv),
                  INTRO_DAMAGE, {}, Route::salvage, Obstacle::none, '4', 10, true},
        Judgement{"intro_lost_memo_fpt", with_memo(with_intro_lost(facts_of_sound_table()), 0, MemoFormat::fpt),
                  INTRO_DAMAGE, {}, Route::sound_table, Obstacle::fpt_memo},
        Judgement{"intro_lost_memo_file_missing",
                  with_memo(with_intro_lost(facts_of_sound_table()), 0, MemoFormat::none),
                  {Damage::unknown_version, Damage::header_size_off, Damage::record_size_off, Damage::count_off,
                   Damage::memo_file_missing},
                  {}, Route::salvage, Obstacle::none, '3', 10, true},
        Judgement{"intro_lost_behind_backlink", behind_backlink(with_intro_lost(facts_of_sound_table()), 0),
                  INTRO_DAMAGE, {}, Route::sound_table, Obstacle::backlink},
        Judgement{"version_kept_that_tabglean_does_not_write",
                  [] {
                      TableFacts f = facts_of_sound_table();
                      // This version is not reported as unknown, yet it blocks the rescue: the one
                      // damage is the zeroed record size, and the obstacle is the version.
                      f.intro.version = 0xFB;
                      f.intro.record_size = 0;
                      return f;
                  }(),
                  {Damage::record_size_off}, {}, Route::sound_table, Obstacle::version},
        Judgement{"lines_up_unsure", unsure(with_intro_lost(facts_of_sound_table())),
                  {Damage::unknown_version, Damage::header_size_off, Damage::record_size_off,
                   Damage::lines_up_unsure, Damage::count_off},
                  {}, Route::sound_table, Obstacle::lines_up_unsure},
        Judgement{"lines_up_nowhere", lines_up_nowhere(with_intro_lost(facts_of_sound_table())),
                  {Damage::unknown_version, Damage::odd_flags, Damage::lines_up_nowhere}, {}, Route::sound_table,
                  Obstacle::lines_up_nowhere},
        Judgement{"records_damaged_themselves", lines_up_nowhere(facts_of_sound_table()), {Damage::odd_flags}, {},
                  Route::none, Obstacle::damaged_records},
        Judgement{"descriptors_gone", gone(with_intro_lost(facts_of_sound_table())),
                  {Damage::unknown_version, Damage::no_terminator, Damage::header_size_off, Damage::record_size_off,
                   Damage::count_off},
                  {}, Route::sound_table, Obstacle::descriptors_gone},
        Judgement{"ends_inside_its_header", shorter(facts_of_sound_table(), 100), {Damage::ends_in_header}, {},
                  Route::none, Obstacle::ends_in_header},
        // What the stated facts no longer hide: field lengths that do not add up...
        Judgement{"field_lengths_off",
                  [] {
                      TableFacts f = facts_of_sound_table();
                      // The field lengths now add up to 23, while the intro and the walk both say
                      // 22.
                      f.list.record_size = 23;
                      f.list.record_size_wide = 23;
                      return f;
                  }(),
                  {Damage::field_lengths_off}, {}, Route::sound_table, Obstacle::descriptor_damaged},
        // ... two layouts alike, bytes inserted, values that do not parse ...
        Judgement{"two_layouts_alike",
                  [] {
                      TableFacts f = facts_of_sound_table();
                      f.placement.ambiguous = true;
                      // Certainty is dropped too, yet the row expects the ambiguity alone, without
                      // lines_up_unsure beside it. The rival starts at 392, which is 129 + 263.
                      f.placement.certain = false;
                      f.placement.rival.walk = walk_at(392, 22, 10, RecordTail::marker);
                      return f;
                  }(),
                  {Damage::ambiguous}, {}, Route::sound_table, Obstacle::ambiguous},
        Judgement{"bytes_inserted",
                  [] {
                      TableFacts f = facts_of_sound_table();
                      f.placement.walk.tail = RecordTail::partial;
                      f.placement.walk.partial_size = 2;
                      f.placement.out_of_step_bytes = 1;
                      // As with two layouts alike, the more exact finding is expected in place of
                      // lines_up_unsure.
                      f.placement.certain = false;
                      return f;
                  }(),
                  {Damage::out_of_step}, {}, Route::none, Obstacle::out_of_step},
        Judgement{"values_that_do_not_parse",
                  [] {
                      TableFacts f = facts_of_sound_table();
                      f.placement.found = false;
                      f.placement.certain = false;
                      LayoutTried stated;
                      // The layout tried is the one the intro states, copied from the walk of the
                      // sound table. That lets the verdict blame the values and not report that
                      // the records line up nowhere.
                      stated.walk = f.placement.walk;
                      stated.values = ValueScore{40, 2, 2};
                      f.placement.tried = {stated};
                      return f;
                  }(),
                  {Damage::values_fail}, {}, Route::sound_table, Obstacle::values_fail},
        // ... and one bad intro byte is no lost intro.
        Judgement{"one_bad_version_byte",
                  [] {
                      TableFacts f = facts_of_sound_table();
                      // Header size, record size and count still hold, so the version is the one
                      // damage, and the salvage takes type '3' from the other facts.
                      f.intro.version = 0x77;
                      return f;
                  }(),
                  {Damage::unknown_version}, {}, Route::salvage, Obstacle::none, '3', 10, true}),
    LabelName{});

// Checks the flag the table of rows does not compare. It is a plain test that takes no parameter;
// the rows run under the name Facts/Judge, so the shared suite name does not clash.
TEST(Judge, OneBadIntroByteIsNoLostIntro)
{
    TableFacts one = facts_of_sound_table();
    one.intro.version = 0x77;
    // The verdict and the separate predicate must agree that a single bad byte leaves the intro
    // usable.
    EXPECT_FALSE(judge_table(one).rescue.intro_lost);
    EXPECT_FALSE(intro_is_lost(one));
    const TableFacts lost = with_intro_lost(facts_of_sound_table());
    EXPECT_TRUE(judge_table(lost).rescue.intro_lost);
}

}  // namespace
}  // namespace tabkit::test
