// The walk at a multiple of a size whose records all line up, told without a
// read, against the walk that reads every record start: the same records,
// tail and flags, whatever the multiple, with and without a marker at the end.
#include <cstdio>

#include <gtest/gtest.h>

#include "record_walk.h"
#include "table_fixture.h"
#include "table_source.h"

namespace tabkit::test {
namespace {

constexpr std::uint32_t HEADER = 7;
constexpr std::uint32_t SIZE = 5;

// 24 records of 5 bytes behind 7 header bytes, some deleted, none flagged
// otherwise, and the marker behind them where asked.
Bytes table_bytes(bool marker)
{
    Bytes bytes = bytes_of("HEADER\r");
    for (int r = 0; r < 24; ++r) {
        bytes = bytes + bytes_of(r % 7 == 3 ? "*1234" : " 1234");
    }
    return marker ? bytes + Bytes{0x1A} : bytes;
}

TEST(WalkOfMultiple, GivesWhatTheWalkReads)
{
    for (const bool marker : {false, true}) {
        const Bytes bytes = table_bytes(marker);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fflush(file);
        const auto size = static_cast<std::int64_t>(bytes.size());
        TableSource source = file_source(file, "T.DBF", size);
        ASSERT_TRUE(lines_up(walk_records(source, HEADER, SIZE, true)));
        for (const std::uint32_t multiple : {2U, 3U, 4U, 6U, 8U, 12U, 24U}) {
            SCOPED_TRACE(std::to_string(multiple) + (marker ? " with a marker" : ""));
            const RecordWalk read = walk_records(source, HEADER, SIZE * multiple, true);
            const RecordWalk told = walk_of_multiple(size, HEADER, SIZE * multiple, bytes.back());
            EXPECT_TRUE(lines_up(read));
            EXPECT_EQ(lines_up(told), lines_up(read));
            EXPECT_EQ(told.header_size, read.header_size);
            EXPECT_EQ(told.record_size, read.record_size);
            EXPECT_EQ(told.by_size, read.by_size);
            EXPECT_EQ(told.records, read.records);
            EXPECT_EQ(told.tail, read.tail);
            EXPECT_EQ(told.behind_marker, read.behind_marker);
            EXPECT_EQ(told.partial_size, read.partial_size);
            EXPECT_EQ(told.odd, read.odd);
            EXPECT_EQ(told.records_behind_marker, read.records_behind_marker);
        }
        EXPECT_FALSE(failed(source.problem));
        std::fclose(file);
    }
}

}  // namespace
}  // namespace tabkit::test
