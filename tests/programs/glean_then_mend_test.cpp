// The whole rescue: tabglean salvages the fields of a table whose intro is
// wrecked, and tabmend writes the salvaged header back with the record count.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "run_program.h"
#include "table_fixture.h"

namespace tabkit::test {
namespace {

class Rescue : public ScratchTest {};

// 100 records of the people table's structure, then the EOF marker.
Bytes many_people()
{
    Bytes records;
    for (int i = 0; i < 100; ++i) {
        const std::string name = (std::string("P").append(std::to_string(i)) + "          ").substr(0, 10);
        const std::string age = std::to_string(100 + i).substr(1);
        records = records + bytes_of((i % 7 == 0 ? "*" : " ") + name + " " + age + "19700101");
    }
    return records;
}

TEST_F(Rescue, WreckedIntroIsRebuiltAndRecordsStay)
{
    const Bytes sound = table3(people_slots(), many_people(), 100);
    ASSERT_EQ(sound.size(), 32U + 96U + 1U + 2200U + 1U);

    struct Way {
        std::vector<std::string> glean_arguments;
        std::string answers;
    };
    for (const Way& way : {Way{{"BAD", "SALVAGE", "3", "/?"}, ""},
                           Way{{"BAD", "SALVAGE", "3"}, "\n\n\nn\n"}}) {
        SCOPED_TRACE(way.answers.empty() ? "guessing" : "asking");
        write("BAD.DBF", zero_intro(sound));

        RunOptions options;
        options.input = way.answers;
        const RunResult glean = run_program(tabglean_path(), way.glean_arguments, dir(), options);
        ASSERT_EQ(glean.status, 0) << glean.err;
        const RunResult mend = run_program(tabmend_path(), {"BAD", "SALVAGE", "?"}, dir());
        ASSERT_EQ(mend.status, 0) << mend.err;
        EXPECT_EQ(mend.err, MEND_BANNER);

        // The sound header with the fixed date, version 3 and the count of 100.
        Bytes expected = sound;
        Bytes intro = fixed_intro3(129, 22);
        intro[4] = 100;
        std::copy(intro.begin(), intro.end(), expected.begin());
        EXPECT_BYTES_EQ(read("BAD.DBF"), expected);
        EXPECT_BYTES_EQ(read("SALVAGE.DBF"), header_only3(people_slots()));
    }
}

// Tables as users bring them, ".dbf" in lower case: both programs open them by
// the name without extension; tabglean's output is a new file, NAME.DBF, and
// leaves a lower-case one of that name alone.
TEST_F(Rescue, LowerCaseExtensionsOpenByTheNameAlone)
{
    if (runs_windows_programs()) {
        GTEST_SKIP() << "names are case-blind on Windows: NAME.DBF is name.dbf already";
    }
    const Bytes sound = table3(people_slots(), many_people(), 100);
    const Bytes old_salvage = bytes_of("an older salvage");
    write("orders.dbf", zero_intro(sound));
    write("salvage.dbf", old_salvage);

    const RunResult glean = run_program(tabglean_path(), {"orders", "salvage", "3", "/?"}, dir());
    EXPECT_EQ(glean.status, 0) << glean.err;
    EXPECT_EQ(glean.err, GLEAN_BANNER);
    EXPECT_EQ(glean.out, GLEAN_START + people_listing() + glean_summary("salvage.DBF", "dBASE III", 129, 3, 22));
    EXPECT_BYTES_EQ(read("salvage.DBF"), header_only3(people_slots()));
    EXPECT_BYTES_EQ(read("salvage.dbf"), old_salvage);

    // The good file too: a lone lower-case "good.dbf".
    write("good.dbf", header_only3(people_slots()));
    const RunResult mend = run_program(tabmend_path(), {"orders", "good", "?"}, dir());
    EXPECT_EQ(mend.status, 0) << mend.err;
    EXPECT_EQ(mend.err, MEND_BANNER);
    EXPECT_EQ(mend.out,
              "\tReading clean header ....\n\tSetting record count ....\n\tWriting clean header .... \n"
              "\n\tFixed file name: orders.dbf\n\t           type: dBASE III/IV\n\t           size: 2330\n"
              "\t    header size: 129\n\t    record size: 22\n\t   # of records: 100\n\t       estimate: 100\n");
    Bytes expected = sound;
    Bytes intro = fixed_intro3(129, 22);
    intro[4] = 100;
    std::copy(intro.begin(), intro.end(), expected.begin());
    EXPECT_BYTES_EQ(read("orders.dbf"), expected);
    EXPECT_BYTES_EQ(read("good.dbf"), header_only3(people_slots()));
}

}  // namespace
}  // namespace tabkit::test
