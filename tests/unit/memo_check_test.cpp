// The memo check on pointers far out of file order: each block judged once,
// in file order, must give the problems, the block size told and the blocks
// in use that judging them in record order gave (the expected lines are the
// ones the record-order scan gave), in a memo file larger than one read.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "facts_from_bytes.h"
#include "memo_check.h"
#include "record_fields.h"
#include "record_walk.h"
#include "table_fixture.h"
#include "table_source.h"

namespace tabkit::test {
namespace {

constexpr std::uint32_t RECORD_SIZE = 11;
constexpr std::uint32_t MEMOS = 400;

// Block number `k` of the records, shuffled far from file order.
std::uint32_t pointer_of(std::uint32_t k)
{
    return 1 + (k * 263 + 17) % MEMOS;
}

struct MemoCase {
    const char* label;
    MemoFormat format;
    std::uint32_t block_size;         // the memos' own
    std::uint32_t stated_block_size;  // as the header gives it
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pointers_changed;  // record, block
    std::vector<std::uint32_t> blocks_wiped;
    bool last_memo_runs_past_end;
    const char* expected;
};

Bytes memo_file(const MemoCase& c)
{
    const std::uint32_t first = (512 + c.block_size - 1) / c.block_size;
    Bytes memo(static_cast<std::size_t>(c.block_size) * (first + MEMOS), 0);
    const std::uint32_t next_free = first + MEMOS;
    for (int i = 0; i < 4; ++i) {
        memo[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
            c.format == MemoFormat::fpt ? next_free >> (8 * (3 - i)) : next_free >> (8 * i));
    }
    if (c.format == MemoFormat::fpt) {
        memo[6] = static_cast<std::uint8_t>(c.stated_block_size >> 8);
        memo[7] = static_cast<std::uint8_t>(c.stated_block_size);
    } else if (c.format == MemoFormat::dbt_iv) {
        memo[20] = static_cast<std::uint8_t>(c.stated_block_size);
        memo[21] = static_cast<std::uint8_t>(c.stated_block_size >> 8);
    }
    for (std::uint32_t k = 0; k < MEMOS; ++k) {
        const std::uint32_t block = first - 1 + pointer_of(k);
        const std::string text = "memo " + std::to_string(k);
        Bytes data;
        if (c.format == MemoFormat::fpt) {
            data = Bytes{0, 0, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(text.size())} + bytes_of(text);
        } else if (c.format == MemoFormat::dbt_iv) {
            data = Bytes{0xFF, 0xFF, 0x08, 0x00, static_cast<std::uint8_t>(text.size() + 8), 0, 0, 0} + bytes_of(text);
        } else {
            data = bytes_of(text) + Bytes{0x1A, 0x1A};
        }
        std::copy(data.begin(), data.end(), memo.begin() + static_cast<long>(block) * c.block_size);
    }
    for (const std::uint32_t block : c.blocks_wiped) {
        std::fill_n(memo.begin() + static_cast<long>(block) * c.block_size, 16, 0);
    }
    if (c.last_memo_runs_past_end) {
        memo.resize(memo.size() - c.block_size + 10);  // the last memo cut inside its text
    }
    return memo;
}

Bytes records(const MemoCase& c)
{
    const std::uint32_t first = (512 + c.block_size - 1) / c.block_size;
    Bytes all;
    for (std::uint32_t k = 0; k < MEMOS; ++k) {
        std::uint32_t block = first - 1 + pointer_of(k);
        for (const auto& [record, changed] : c.pointers_changed) {
            block = record == k ? changed : block;
        }
        char text[16];
        std::snprintf(text, sizeof text, " %10u", block);
        all = all + bytes_of(text);
    }
    return all;
}

std::string check_line(const MemoCheck& check)
{
    std::string line = std::string(check.checked ? "checked" : "unchecked") + " size " +
                       std::to_string(check.block_size) + (check.block_size_lost ? " lost" : "") + " told " +
                       std::to_string(check.told_block_size) + " pointers " + std::to_string(check.pointers) +
                       " highest " + std::to_string(check.highest) + " needed " + std::to_string(check.needed_next_free) +
                       " first " + std::to_string(check.first_block) + " blocks " + std::to_string(check.file_blocks) +
                       " problems " + std::to_string(check.problem_count) + ":";
    for (const MemoPointerProblem& p : check.problems) {
        // Appended piece by piece: g++ 12 at -O3 warns falsely on "literal" + std::string&&.
        line.append(" ").append(std::to_string(static_cast<int>(p.fault))).append("@");
        line.append(std::to_string(p.record)).append("/").append(std::to_string(p.block));
    }
    return line;
}

class MemoScan : public ::testing::TestWithParam<MemoCase> {};

TEST_P(MemoScan, JudgesThePointersAsInRecordOrder)
{
    const MemoCase& c = GetParam();
    // The records and the memo file both in memory: the memo file as one a plan makes.
    const Bytes body = records(c);
    const Bytes memo = memo_file(c);
    FolderListing listing;
    TableSource source = test::source_over(body, listing);
    source.made_memo = "T.MEM";
    source.memo_head = memo;
    RecordField notes;
    notes.name = "NOTES";
    notes.type = 'M';
    notes.offset = 1;
    notes.length = 10;
    RecordWalk walk;
    walk.header_size = 0;
    walk.record_size = RECORD_SIZE;
    walk.records = MEMOS;
    walk.by_size = MEMOS;
    const MemoCheck check = check_memo(source, {notes}, walk, "T.MEM", c.format);
    EXPECT_EQ(check_line(check), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoScan,
    ::testing::Values(
        MemoCase{"fpt_sound", MemoFormat::fpt, 64, 64, {}, {}, false,
                 "checked size 64 told 0 pointers 400 highest 407 needed 408 first 8 blocks 408 problems 0:"},
        MemoCase{"fpt_faults", MemoFormat::fpt, 64, 64, {{3, 99999}, {50, 2}, {51, 2}, {399, 9}}, {20, 300}, false,
                 "checked size 64 told 0 pointers 400 highest 99999 needed 408 first 8 blocks 408 problems 5: 0@3/99999 0@50/2 0@51/2 1@325/300 1@365/20"},
        MemoCase{"fpt_runs_past_end", MemoFormat::fpt, 64, 64, {}, {}, true,
                 "checked size 64 told 0 pointers 400 highest 407 needed 408 first 8 blocks 408 problems 1: 2@114/407"},
        MemoCase{"fpt_block_size_lost", MemoFormat::fpt, 64, 0, {}, {}, false,
                 "checked size 0 lost told 64 pointers 400 highest 407 needed 408 first 8 blocks 408 problems 0:"},
        MemoCase{"fpt_block_size_lost_and_faults", MemoFormat::fpt, 64, 0, {{7, 5000}}, {44}, false,
                 "checked size 0 lost told 0 pointers 400 highest 5000 needed 0 first 0 blocks 0 problems 0:"},
        MemoCase{"fpt_wrong_block_size", MemoFormat::fpt, 128, 32, {}, {}, false,
                 "checked size 32 lost told 128 pointers 400 highest 403 needed 404 first 4 blocks 404 problems 0:"},
        MemoCase{"dbt_iv_sound", MemoFormat::dbt_iv, 512, 512, {}, {}, false,
                 "checked size 512 told 0 pointers 400 highest 400 needed 401 first 1 blocks 401 problems 0:"},
        MemoCase{"dbt_iv_size_lost", MemoFormat::dbt_iv, 1024, 0, {{10, 77}}, {}, false,
                 "checked size 0 lost told 1024 pointers 400 highest 400 needed 401 first 1 blocks 401 problems 0:"},
        MemoCase{"dbt_iii_faults", MemoFormat::dbt_iii, 512, 512, {{0, 0}, {1, 400000}}, {100}, true,
                 "checked size 512 told 0 pointers 399 highest 400000 needed 401 first 1 blocks 401 problems 2: 0@1/400000 1@341/101"}),
    LabelName{});

// The memo text sampled for telling the code page: the memos of text fields
// in file order, each without its block header and end markers, dBASE's soft
// line breaks as line feeds; no memo of bytes that are no text, no picture.
class MemoText : public ScratchTest, public ::testing::WithParamInterface<MemoFormat> {};

TEST_P(MemoText, SamplesTheTextMemosInFileOrder)
{
    const MemoFormat format = GetParam();
    const std::uint32_t block_size = format == MemoFormat::fpt ? 64 : 512;
    const std::uint32_t first = (512 + block_size - 1) / block_size;
    struct Memo {
        std::uint32_t block;  // past the header
        std::uint32_t type;   // FoxPro's: 1 text, 0 a picture
        std::string text;
    };
    // In record order: a text memo, another before it in the file, bytes that
    // are no text, a FoxPro picture, and one of a general field.
    const Memo memos[] = {{2, 1, "Zweite\x8D\nZeile"}, {0, 1, "Caf\x82 cr\x8Ame"}, {1, 1, "\x01\x02\x03\x81"},
                          {3, 0, "\x82\x82\x82"}, {4, 1, "\x8A\x8A\x8A"}};
    Bytes memo(static_cast<std::size_t>(block_size) * (first + 5), 0);
    // The next free block, and the block size: FoxPro's big-endian, dBASE IV's little-endian.
    memo[format == MemoFormat::fpt ? 3 : 0] = static_cast<std::uint8_t>(first + 5);
    if (format == MemoFormat::fpt) {
        memo[7] = 64;
    } else {
        memo[21] = 512 >> 8;
    }
    Bytes body;
    for (std::size_t k = 0; k < std::size(memos); ++k) {
        const Memo& m = memos[k];
        Bytes data = format == MemoFormat::fpt ? Bytes{0, 0, 0, static_cast<std::uint8_t>(m.type), 0, 0, 0,
                                                       static_cast<std::uint8_t>(m.text.size())} + bytes_of(m.text)
                     : format == MemoFormat::dbt_iv
                         ? Bytes{0xFF, 0xFF, 0x08, 0x00, static_cast<std::uint8_t>(m.text.size() + 8), 0, 0, 0} +
                               bytes_of(m.text)
                         : bytes_of(m.text) + Bytes{0x1A, 0x1A};
        std::copy(data.begin(), data.end(), memo.begin() + static_cast<long>((first + m.block) * block_size));
        char pointer[16];
        std::snprintf(pointer, sizeof pointer, "%10u", first + m.block);
        body = body + bytes_of(k == 4 ? std::string(" ") + std::string(10, ' ') + pointer
                                      : std::string(" ") + pointer + std::string(10, ' '));
    }
    write("T.MEM", memo);
    std::FILE* table = std::tmpfile();
    ASSERT_NE(table, nullptr);
    std::fwrite(body.data(), 1, body.size(), table);
    std::fflush(table);
    TableSource source = file_source(table, "T.DBF", static_cast<std::int64_t>(body.size()));
    RecordField notes;
    notes.name = "NOTES";
    notes.type = 'M';
    notes.offset = 1;
    notes.length = 10;
    RecordField picture = notes;
    picture.name = "PICTURE";
    picture.type = 'G';
    picture.offset = 11;
    RecordWalk walk;
    walk.header_size = 0;
    walk.record_size = 21;
    walk.records = static_cast<std::int64_t>(std::size(memos));
    walk.by_size = walk.records;
    const MemoCheck check = check_memo(source, {notes, picture}, walk, path("T.MEM").string(), format);
    std::fclose(table);
    EXPECT_TRUE(check.checked);
    EXPECT_EQ(check.problem_count, 0);
    // FoxPro's picture is left out for its kind; dBASE has none, so its text is read.
    EXPECT_EQ(check.text, std::string("Caf\x82 cr\x8Ame\nZweite\nZeile\n") +
                              (format == MemoFormat::fpt ? "" : "\x82\x82\x82\n"));
}

INSTANTIATE_TEST_SUITE_P(Formats, MemoText, ::testing::Values(MemoFormat::dbt_iii, MemoFormat::dbt_iv, MemoFormat::fpt));

}  // namespace
}  // namespace tabkit::test
