// The words of the lines for many tables: a problem in a few words, the
// closing line's count, and the fixed words the JSON report names kinds by.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "brief_line.h"
#include "finding_codes.h"

namespace tabkit {
namespace {

TEST(BriefLine, ProblemInAFewWords)
{
    FileProblem open;
    note_problem(open, "Unable to open -> ", "T.DBF", ENOENT);
    EXPECT_EQ(problem_words(open), "Unable to open: No such file or directory");
    FileProblem header;
    note_problem(header, "Unable to read header length from -> ", "T.DBF");
    EXPECT_EQ(problem_words(header), "Unable to read header length");
    FileProblem write;
    note_problem(write, "Unable to write the rescue into -> ", "T.DBF", EIO);
    EXPECT_EQ(problem_words(write), "Unable to write the rescue: Input/output error");
    FileProblem folder;
    note_problem(folder, "Unable to list folder -> ", "DATA", EACCES);
    EXPECT_EQ(brief_problem_line(folder), "DATA: unreadable: Unable to list folder: Permission denied");
}

TEST(BriefLine, ClosingLineCountsByStateAndKeepsTheWorstStatus)
{
    RunTally tally;
    EXPECT_EQ(closing_line(tally), "0 tables: 0 sound, 0 not sound, 0 unreadable or not tables");
    count_table(tally, TableState::sound, 0);
    EXPECT_EQ(closing_line(tally), "1 table: 1 sound, 0 not sound, 0 unreadable or not tables");
    EXPECT_EQ(tally.worst, 0);
    count_table(tally, TableState::dbase7, 2);
    count_table(tally, TableState::not_sound, 1);
    count_table(tally, TableState::not_a_table, 2);
    // A table left alone for a failed write is still a table that is not sound.
    count_table(tally, TableState::not_sound, 2);
    EXPECT_EQ(closing_line(tally), "5 tables: 1 sound, 2 not sound, 2 unreadable or not tables");
    EXPECT_EQ(tally.worst, 2);
}

// Every kind has its word, each word is one of letters, digits and "_", and no
// two kinds share one: a script tells them apart by it.
template <class Kind>
void expect_distinct_words(const char* (*code)(Kind), int first_past)
{
    std::set<std::string> words;
    for (int k = 0; k < first_past; ++k) {
        const std::string word = code(static_cast<Kind>(k));
        EXPECT_FALSE(word.empty()) << k;
        EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << word;
        EXPECT_TRUE(words.insert(word).second) << word;
    }
    EXPECT_EQ(code(static_cast<Kind>(first_past)), std::string()) << "a kind past the last counted";
}

TEST(FindingCodes, EachKindItsOwnWord)
{
    expect_distinct_words(damage_code, static_cast<int>(Damage::shapes_lost) + 1);
    expect_distinct_words(note_code, static_cast<int>(Note::odd_values) + 1);
    expect_distinct_words(route_code, static_cast<int>(Route::sound_table) + 1);
    expect_distinct_words(obstacle_code, static_cast<int>(Obstacle::list_lost) + 1);
    expect_distinct_words(record_start_code, static_cast<int>(RecordStart::gap) + 1);
    expect_distinct_words(memo_format_code, static_cast<int>(MemoFormat::fpt) + 1);
}

}  // namespace
}  // namespace tabkit
