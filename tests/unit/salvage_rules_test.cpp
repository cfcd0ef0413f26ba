// tabglean's stop rule and what tabcheck forecasts of a salvage with it: the
// same rule, so that the printed route stops where tabglean does.
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "salvage_rules.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

// One call to salvage_takes_slot and the answer it has to give. fields_written and record_size are
// the totals before the slot is added, so a case at a limit puts them just short of it.
struct StopCase {
    const char* label;
    TableLayout layout;
    bool guess;
    std::uint16_t fields_written;
    std::uint32_t record_size;
    Bytes slot;
    SlotTaken taken;
};

class SalvageStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(SalvageStop, DecidesTheNextSlot)
{
    const StopCase& c = GetParam();
    EXPECT_EQ(salvage_takes_slot(c.layout, c.guess, c.fields_written, c.record_size, c.slot), c.taken);
}

// Eleven letters fill the 11-byte name field of a III/IV slot and leave no NUL in it, which is
// what ends a guess.
const Bytes UNTERMINATED = raw_slot3(bytes_of("ELEVENCHARS"), 'C', 10);

// Both limits come from 16-bit sizes in the header. With 2046 fields the header takes 32 + 2046 *
// 32 + 1 = 65505 bytes, and one more slot would make it 65537. A record size of 65530 still takes
// a field of 5 (65535) but not one of 6 (65536).
INSTANTIATE_TEST_SUITE_P(
    Slots, SalvageStop,
    ::testing::Values(
        StopCase{"a_field", TableLayout::III_IV, true, 3, 22, slot3("NAME", 'C', 10), SlotTaken::yes},
        StopCase{"guess_ends_at_a_name_without_nul", TableLayout::III_IV, true, 3, 22, UNTERMINATED,
                 SlotTaken::guess_ends},
        StopCase{"asking_takes_it_all_the_same", TableLayout::III_IV, false, 3, 22, UNTERMINATED, SlotTaken::yes},
        StopCase{"ii_guesses_nothing", TableLayout::II, true, 3, 22, slot2("ELEVENCHARS", 'C', 10), SlotTaken::yes},
        StopCase{"header_full_after_2046", TableLayout::III_IV, false, 2046, 2047, slot3("F", 'C', 1),
                 SlotTaken::header_full},
        StopCase{"record_size_would_pass_65535", TableLayout::III_IV, false, 300, 65530, slot3("F", 'C', 6),
                 SlotTaken::record_size_full},
        StopCase{"record_size_reaches_65535", TableLayout::III_IV, false, 300, 65530, slot3("F", 'C', 5),
                 SlotTaken::yes}),
    LabelName{});

// A II header has a fixed 32 slots, so the count alone completes its list; the same count says
// nothing for III/IV.
TEST(SalvageRules, IiListIsCompleteWithItsThirtyTwoSlots)
{
    EXPECT_TRUE(salvage_list_complete(TableLayout::II, 32));
    EXPECT_FALSE(salvage_list_complete(TableLayout::II, 31));
    EXPECT_FALSE(salvage_list_complete(TableLayout::III_IV, 32));
}

// For type '3' the last argument adds the high bit, 0x03 to 0x83; a II version stays 0x02 even
// with it set. A type character of 'x' still gets the dBASE IV name.
TEST(SalvageRules, VersionAndTypeNameFollowTheTypeArgument)
{
    EXPECT_EQ(salvage_version(TableLayout::II, '2', true), 0x02);
    EXPECT_EQ(salvage_version(TableLayout::III_IV, '3', false), 0x03);
    EXPECT_EQ(salvage_version(TableLayout::III_IV, '3', true), 0x83);
    EXPECT_EQ(salvage_version(TableLayout::III_IV, '4', true), 0x8B);
    EXPECT_STREQ(salvage_type_name(TableLayout::II, '2'), "dBASE II");
    EXPECT_STREQ(salvage_type_name(TableLayout::III_IV, '3'), "dBASE III");
    EXPECT_STREQ(salvage_type_name(TableLayout::III_IV, 'x'), "dBASE IV");
}

// guess_takes_list and answers_take_list are separate because a guess can go wrong on a list that
// a user's answers still bring out whole.
struct ForecastCase {
    const char* label;
    TableLayout layout;
    Bytes head;
    bool guess_takes_list;
    bool answers_take_list;
    std::uint32_t record_size;
};

class SalvageForecastTest : public ::testing::TestWithParam<ForecastCase> {};

TEST_P(SalvageForecastTest, ForecastsWhatTabgleanWrites)
{
    const ForecastCase& c = GetParam();
    const SalvageForecast forecast = forecast_salvage(c.layout, c.head, walk_descriptors(c.layout, c.head));
    EXPECT_EQ(forecast.guess_takes_list, c.guess_takes_list);
    EXPECT_EQ(forecast.answers_take_list, c.answers_take_list);
    EXPECT_EQ(forecast.record_size, c.record_size);
}

// Fields of 254 bytes: 258 make a record size of 65533, and the 259th passes 65535.
Bytes wide_head(std::size_t fields)
{
    // The 31 zeros fill the terminator up to a full 32-byte slot, so a salvage that reads slot by
    // slot finds a whole one there.
    return intro3(0, 0, 0) + repeat(slot3("F", 'C', 254), fields) + Bytes{0x0D} + Bytes(31, 0);
}

// For the list that is cut, the forecast still gives the sum over all 259 fields, 1 + 259 * 254 =
// 65787, not the size at the cut. In the II case offset 8 + 32 is the third 16-byte slot: its
// first name byte is zeroed, but its length of 40 stays.
INSTANTIATE_TEST_SUITE_P(
    Heads, SalvageForecastTest,
    ::testing::Values(
        ForecastCase{"guess_ends_at_the_terminator", TableLayout::III_IV, people_table(), true, true, 22},
        ForecastCase{"a_name_without_nul_stops_the_guess_early", TableLayout::III_IV, names_behind_nul_table(),
                     false, true, 22},
        // The terminator's slot ends its name field in NUL: the guess takes it too.
        ForecastCase{"the_guess_runs_past_the_terminator", TableLayout::III_IV, intro3(0, 0, 0) + slot3("A", 'C', 1) +
                     Bytes{0x0D} + Bytes(31, 0), false, true, 2},
        ForecastCase{"a_list_tabglean_cuts_at_65535", TableLayout::III_IV,
                     wide_head(259), false, false, 1 + 259 * 254},
        ForecastCase{"ii_takes_stale_slots_behind_the_list", TableLayout::II,
                     with_bytes(ii_table(), 8 + 32, with_byte(slot2("OLDNOTE", 'C', 40), 0, 0)), true, true, 70}),
    LabelName{});

}  // namespace
}  // namespace tabkit::test
