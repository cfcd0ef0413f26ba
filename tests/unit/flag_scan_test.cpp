// The flag scan on plain bytes: what it counts, and the same counts however
// the blocks are cut.
#include <vector>

#include <gtest/gtest.h>

#include "flag_scan.h"
#include "table_fixture.h"

namespace tabkit::test {
namespace {

FlagScan scan_in_blocks(const Bytes& records, std::uint32_t record_size, std::size_t cut_at, bool stop_at_odd)
{
    FlagScan scan = start_flag_scan(100, record_size, static_cast<std::int64_t>(records.size() / record_size));
    const std::span<const std::uint8_t> all(records);
    scan_flags(scan, all.first(cut_at), 100, stop_at_odd);
    scan_flags(scan, all.subspan(cut_at), 100 + static_cast<std::int64_t>(cut_at), stop_at_odd);
    return scan;
}

struct ScanCase {
    const char* label;
    Bytes records;  // of 3 bytes each, the first at offset 100
    bool stop_at_odd;
    std::int64_t deleted;
    std::int64_t odd;
    std::int64_t first_odd;
    std::int64_t marker_at;
    bool sound_behind_marker;
    bool stopped;
    std::int64_t last_odd = -1;
};

class FlagScanCounts : public ::testing::TestWithParam<ScanCase> {};

TEST_P(FlagScanCounts, CountsTheSameWhereverTheBlocksAreCut)
{
    const ScanCase& c = GetParam();
    for (std::size_t cut_at = 0; cut_at <= c.records.size(); ++cut_at) {
        SCOPED_TRACE(cut_at);
        const FlagScan scan = scan_in_blocks(c.records, 3, cut_at, c.stop_at_odd);
        EXPECT_EQ(scan.deleted, c.deleted);
        EXPECT_EQ(scan.odd, c.odd);
        EXPECT_EQ(scan.first_odd, c.first_odd);
        EXPECT_EQ(scan.last_odd, c.last_odd);
        EXPECT_EQ(scan.marker_at, c.marker_at);
        EXPECT_EQ(scan.sound_behind_marker, c.sound_behind_marker);
        EXPECT_EQ(scan.stopped, c.stopped);
    }
}

// Twenty records in use: more than the eight the scan tests at a time.
const Bytes IN_USE = repeat(bytes_of(" ab"), 20);

INSTANTIATE_TEST_SUITE_P(
    Flags, FlagScanCounts,
    ::testing::Values(
        ScanCase{"all_in_use", IN_USE, false, 0, 0, -1, -1, true, false},
        ScanCase{"deleted_among_them", IN_USE + bytes_of("*ab") + IN_USE, false, 1, 0, -1, -1, true, false},
        ScanCase{"odd_flags_counted", IN_USE + bytes_of("Xab") + IN_USE + bytes_of("0ab"), false, 0, 2, 20, -1, true,
                 false, 41},
        ScanCase{"stops_at_the_first_odd_flag", IN_USE + bytes_of("Xab") + bytes_of("*ab"), true, 0, 1, 20, -1, true,
                 true, 20},
        // A hole's zeros and other odd flags in a run, then a deleted record, a marker and a flag behind it.
        ScanCase{"a_run_of_odd_flags", IN_USE + repeat(Bytes{0, 'a', 'b'}, 10) + bytes_of("Xab*ab\x1A" "ab ab"), false,
                 1, 11, 20, 32, true, false, 30},
        ScanCase{"marker_then_sound_flags", IN_USE + bytes_of("\x1A" "ab") + bytes_of("*abXab"), false, 0, 0, -1, 20,
                 false, false},
        ScanCase{"marker_then_sound_records", bytes_of(" ab\x1A" "ab*ab ab"), false, 0, 0, -1, 1, true, false}),
    LabelName{});

TEST(FlagScan, LooksOnlyAtTheRecordStartsItWasGiven)
{
    // Two records to look at; the third start's "X" lies beyond them.
    FlagScan scan = start_flag_scan(0, 2, 2);
    const Bytes block = bytes_of(" a*aXa");
    scan_flags(scan, block, 0, false);
    EXPECT_TRUE(scan_done(scan));
    EXPECT_EQ(scan.next, 2);
    EXPECT_EQ(scan.deleted, 1);
    EXPECT_EQ(scan.odd, 0);
}

}  // namespace
}  // namespace tabkit::test
