// tabglean's scan of the field area and the header it completes, on files in
// memory: the slots it takes in guess mode, the record size and version byte
// they make, and every byte of the header written.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extract_settings.h"
#include "field_scan.h"
#include "file_pair.h"
#include "header_completion.h"
#include "table_fixture.h"

namespace tabkit {
namespace {

using namespace test;

struct GleanCase {
    const char* label;
    char type_char;
    std::vector<Bytes> slots;  // the damaged table's descriptors
    bool terminated;           // a terminator and records follow them, else the file ends
    std::uint16_t record_size;
    std::uint8_t version;
};

class GleanScan : public ::testing::TestWithParam<GleanCase> {};

TEST_P(GleanScan, TakesTheSlotsAndWritesTheHeader)
{
    const GleanCase& c = GetParam();
    Bytes damaged = zero_intro(intro3(0, 0, 0));
    for (const Bytes& slot : c.slots) {
        damaged = damaged + slot;
    }
    if (c.terminated) {
        damaged = damaged + Bytes{0x0D} + bytes_of(std::string(" Ada Lovela  3.50          ") + std::string(40, 'x'));
    }
    std::vector<char> output(4096, '\0');
    FilePair files;
    files.damaged = fmemopen(damaged.data(), damaged.size(), "rb");
    files.partner = fmemopen(output.data(), output.size(), "w+b");
    ASSERT_NE(files.damaged, nullptr);
    ASSERT_NE(files.partner, nullptr);
    ASSERT_EQ(std::fseek(files.damaged, 32, SEEK_SET), 0);
    ASSERT_EQ(std::fseek(files.partner, 32, SEEK_SET), 0);

    const ExtractSettings settings{TableLayout::III_IV, c.type_char, true};
    const ScanTotals totals = scan_fields(files, settings, "BAD.DBF", "OUT.DBF");
    complete_header(files, settings, totals, "OUT.DBF");
    const long written = std::ftell(files.partner);
    std::fseek(files.partner, 0, SEEK_END);
    const long size = std::ftell(files.partner);
    close_files(files);

    EXPECT_EQ(totals.fields_written, c.slots.size());
    EXPECT_EQ(totals.record_size, c.record_size);
    Bytes expected = fixed_intro3(static_cast<std::uint16_t>(32 * c.slots.size() + 33), c.record_size);
    expected[0] = c.version;
    for (const Bytes& slot : c.slots) {
        expected = expected + slot;
    }
    expected = expected + Bytes{0x0D, 0x1A};
    EXPECT_EQ(written, 32);  // the intro, written last at the start
    EXPECT_BYTES_EQ(Bytes(output.begin(), output.begin() + size), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GleanScan,
    ::testing::Values(
        GleanCase{"three_fields_then_the_records", '3',
                  {slot3("NAME", 'C', 10), slot3("PRICE", 'N', 5, 2), slot3("NOTES", 'M', 10)}, true, 26, 0x83},
        GleanCase{"memo_field_of_dbase_iv", '4', {slot3("NAME", 'C', 10), slot3("NOTES", 'M', 10)}, true, 21, 0x8B},
        GleanCase{"no_memo_field", '4', {slot3("NAME", 'C', 10), slot3("BORN", 'D', 8)}, true, 19, 0x03},
        GleanCase{"the_file_ends_behind_the_slots", '3', {slot3("NAME", 'C', 10), slot3("OK", 'L', 1)}, false, 12,
                  0x03}),
    [](const ::testing::TestParamInfo<GleanCase>& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace tabkit
