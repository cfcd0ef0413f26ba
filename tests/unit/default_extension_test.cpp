#include <gtest/gtest.h>

#include "default_extension.h"

namespace tabkit {
namespace {

struct NameCase {
    const char* argument;
    const char* name;
};

class DefaultExtension : public ::testing::TestWithParam<NameCase> {};

TEST_P(DefaultExtension, BuildsName)
{
    EXPECT_EQ(apply_default_extension(GetParam().argument), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Names, DefaultExtension,
                         ::testing::Values(NameCase{"DATA", "DATA.DBF"},
                                           NameCase{"data", "data.DBF"},
                                           NameCase{"DATA.TXT", "DATA.TXT"},
                                           NameCase{"DATA.", "DATA."},
                                           NameCase{"C:DATA", "C:DATA.DBF"},
                                           NameCase{"C:\\OLD.DIR\\DATA", "C:\\OLD.DIR\\DATA.DBF"},
                                           NameCase{"..\\DATA", "..\\DATA.DBF"},
                                           NameCase{"C:\\DIR\\DATA.X", "C:\\DIR\\DATA.X"},
                                           NameCase{"OLD.DIR/DATA", "OLD.DIR/DATA"},
                                           NameCase{"", ".DBF"},
                                           NameCase{"DIR\\", "DIR\\.DBF"}));

}  // namespace
}  // namespace tabkit
