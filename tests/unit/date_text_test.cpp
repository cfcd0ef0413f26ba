// The date of last update as the pages show it: the year byte as the readers
// take it, and bytes that are no day of the calendar not shown as one.
#include <string>

#include <gtest/gtest.h>

#include "finding_report.h"

namespace tabkit {
namespace {

struct DateCase {
    TableDate date;
    std::string shown;
};

TEST(DateText, YearByteAsReadersTakeItAndNoDateForImpossibleBytes)
{
    for (const DateCase& c : {
             DateCase{{127, 1, 2}, "2027-01-02"},  // years since 1900, as python3-dbf writes them
             DateCase{{27, 1, 2}, "2027-01-02"},   // the last two digits: this century
             DateCase{{79, 12, 31}, "2079-12-31"},
             DateCase{{80, 1, 1}, "1980-01-01"},
             DateCase{{89, 12, 25}, "1989-12-25"},
             DateCase{{124, 3, 14}, "2024-03-14"},
             DateCase{{124, 2, 29}, "2024-02-29"},  // a leap year
             DateCase{{0, 2, 29}, "2000-02-29"},
             DateCase{{123, 2, 29}, "not a date (123 2 29)"},
             DateCase{{58, 92, 62}, "not a date (58 92 62)"},
             DateCase{{0, 0, 0}, "not a date (0 0 0)"},
             DateCase{{99, 4, 31}, "not a date (99 4 31)"},
             DateCase{{99, 13, 1}, "not a date (99 13 1)"},
         }) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(date_text(c.date), c.shown);
        EXPECT_EQ(is_calendar_date(c.date), c.shown.rfind("not", 0) != 0);
    }
}

}  // namespace
}  // namespace tabkit
