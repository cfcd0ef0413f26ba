// Seeded round trips: random tables of every kind, damaged at random, checked
// by tabcheck, the rescue it prints run through sh, then checked again. Whatever
// the table and the damage: tabcheck changes nothing, no whole record changes,
// and a printed rescue leaves a sound table, so that no round trip repeats.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printed_rescue.h"
#include "random_dice.h"
#include "run_program.h"
#include "table_fixture.h"

namespace tabkit::test {
namespace {

constexpr int RUNS_PER_SEED = 25;

enum class TableKind { iii, iii_memo, iv_memo, foxpro, foxpro_memo, ii };

struct Table {
    TableKind kind;
    Bytes bytes;
    std::size_t header_size;
    std::size_t record_size;
    std::size_t records;
    Bytes memo;              // the memo file beside it, if any
    std::string memo_name;
    Bytes sound;             // a sound header-only table of the same structure
};

Bytes le32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

Bytes random_name(Dice& dice, std::size_t k)
{
    Bytes name = bytes_of("F" + std::to_string(k));
    name.resize(11, 0);
    if (coin(dice) && coin(dice)) {
        name[9] = static_cast<std::uint8_t>('a' + below(dice, 26));  // a stale byte behind the NUL
    }
    return name;
}

struct FieldSpec {
    char type;
    std::size_t length;
};

// A value each type allows: text, a right-aligned number, a date, a logical,
// a memo block number in digits or in 4 binary bytes; or blanks.
Bytes random_value(Dice& dice, const FieldSpec& field)
{
    Bytes value(field.length, ' ');
    const bool empty = below(dice, 5) == 0;
    switch (field.type) {
    case 'N': {
        const std::string digits = std::to_string(below(dice, 100000)).substr(0, field.length);
        if (!empty) {
            std::copy(digits.begin(), digits.end(), value.end() - static_cast<long>(digits.size()));
        }
        break;
    }
    case 'D':
        if (!empty) {
            char date[16];
            std::snprintf(date, sizeof date, "%04zu%02zu%02zu", 1900 + below(dice, 120), 1 + below(dice, 12),
                          1 + below(dice, 28));
            value = bytes_of(date);
        }
        break;
    case 'L': value[0] = static_cast<std::uint8_t>("TFtf? "[below(dice, 6)]); break;
    case 'M':
        if (field.length == 4) {
            value = empty ? Bytes(4, 0) : Bytes{1, 0, 0, 0};
        } else if (!empty) {
            value.back() = '1';
        }
        break;
    default:
        for (auto& byte : value) {
            byte = static_cast<std::uint8_t>(" ABCxyz0123456789.-"[below(dice, 19)]);
        }
        break;
    }
    return value;
}

Bytes random_record(Dice& dice, const std::vector<FieldSpec>& fields)
{
    Bytes record{static_cast<std::uint8_t>(below(dice, 4) == 0 ? '*' : ' ')};
    for (const FieldSpec& field : fields) {
        record = record + random_value(dice, field);
    }
    return record;
}

Bytes be32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// The memo file of the table's kind, one memo of a random length for each
// record whose memo field is not blank, that field set to the memo's first
// block; the next free block lies behind the last memo. `field_at`: the
// memo field's offset in the file's first record.
Bytes memo_file_for(Table& t, Dice& dice, std::size_t field_at)
{
    const bool fpt = t.kind == TableKind::foxpro_memo;
    const bool iv = t.kind == TableKind::iv_memo;
    const std::size_t block_size = fpt ? 64 : 512;
    Bytes blocks;
    std::uint32_t next = static_cast<std::uint32_t>(512 / block_size);
    for (std::size_t r = 0; r < t.records; ++r) {
        const std::size_t at = field_at + r * t.record_size;
        const std::size_t width = fpt ? 4 : 10;
        const bool blank = fpt ? t.bytes[at] == 0 : t.bytes[at + width - 1] == ' ';
        if (blank) {
            continue;
        }
        const std::string text = "memo " + std::to_string(r) + std::string(below(dice, 700), 'x');
        Bytes memo = fpt ? be32(1) + be32(static_cast<std::uint32_t>(text.size())) + bytes_of(text)
                     : iv ? Bytes{0xFF, 0xFF, 0x08, 0x00} + le32(static_cast<std::uint32_t>(8 + text.size())) +
                                bytes_of(text)
                          : bytes_of(text + "\x1A\x1A");
        const std::size_t used = (memo.size() + block_size - 1) / block_size;
        memo.resize(used * block_size, 0);
        if (fpt) {
            const Bytes pointer = le32(next);
            std::copy(pointer.begin(), pointer.end(), t.bytes.begin() + static_cast<long>(at));
        } else {
            const std::string digits = std::to_string(next);
            std::fill_n(t.bytes.begin() + static_cast<long>(at), width, ' ');
            std::copy(digits.begin(), digits.end(), t.bytes.begin() + static_cast<long>(at + width - digits.size()));
        }
        blocks = blocks + memo;
        next += static_cast<std::uint32_t>(used);
    }
    Bytes header(512, 0);
    const Bytes next_free = fpt ? be32(next) : le32(next);
    std::copy(next_free.begin(), next_free.end(), header.begin());
    if (fpt) {
        header[7] = 64;
    }
    if (iv) {
        header[21] = 2;  // 512
    }
    return header + blocks;
}

Table random_table(Dice& dice)
{
    Table t;
    t.kind = static_cast<TableKind>(below(dice, 6));
    const bool memo = t.kind == TableKind::iii_memo || t.kind == TableKind::iv_memo || t.kind == TableKind::foxpro_memo;
    const bool foxpro = t.kind == TableKind::foxpro || t.kind == TableKind::foxpro_memo;
    const bool ii = t.kind == TableKind::ii;
    const std::size_t fields = below(dice, 6) + (memo || ii ? 1 : 0);
    t.records = below(dice, 30);

    std::vector<Bytes> slots;
    std::vector<FieldSpec> columns;
    t.record_size = 1;
    for (std::size_t k = 0; k < fields; ++k) {
        const bool memo_field = memo && k == fields - 1;
        // dBASE II has no dates; dates and logicals have their own lengths.
        const char type = memo_field ? 'M' : ii ? "CNL"[below(dice, 3)] : "CNDL"[below(dice, 4)];
        const auto length = static_cast<std::uint8_t>(memo_field  ? (foxpro ? 4 : 10)
                                                      : type == 'D' ? 8
                                                      : type == 'L' ? 1
                                                                    : 1 + below(dice, 12));
        columns.push_back({type, length});
        Bytes slot = ii ? slot2("", type, length) : slot3("", type, length);
        const Bytes name = random_name(dice, k);
        std::copy(name.begin(), name.end(), slot.begin());
        slots.push_back(slot);
        t.record_size += length;
    }
    Bytes records;
    for (std::size_t r = 0; r < t.records; ++r) {
        records = records + random_record(dice, columns);
    }
    const Bytes end = foxpro ? Bytes{} : Bytes{0x1A};
    const auto rs = static_cast<std::uint16_t>(t.record_size);
    if (ii) {
        Bytes all;
        for (const Bytes& slot : slots) {
            all = all + slot;
        }
        all = all + repeat(Bytes(16, 0), 32 - slots.size());
        t.header_size = 521;
        const Bytes header = intro2(static_cast<std::uint16_t>(t.records), rs) + all + Bytes{0x0D};
        t.bytes = header + records + end;
        Bytes sound = header;
        sound[1] = 0;
        sound[2] = 0;
        t.sound = sound + end;
        return t;
    }
    Bytes all;
    for (const Bytes& slot : slots) {
        all = all + slot;
    }
    const Bytes backlink = foxpro ? Bytes(263, 0) : Bytes{};
    t.header_size = 32 + 32 * slots.size() + 1 + backlink.size();
    const std::uint8_t version = t.kind == TableKind::iii_memo ? 0x83
                                 : t.kind == TableKind::iv_memo ? 0x8B
                                 : foxpro                       ? 0x30
                                                                : 0x03;
    Bytes intro = intro3(static_cast<std::uint32_t>(t.records), static_cast<std::uint16_t>(t.header_size), rs, version);
    intro[29] = 0x57;  // a language driver, lost with the intro
    if (t.kind == TableKind::foxpro_memo) {
        intro[28] = 0x02;
    }
    t.bytes = intro + all + Bytes{0x0D} + backlink + records + end;
    Bytes sound_intro = intro;
    std::fill(sound_intro.begin() + 4, sound_intro.begin() + 8, std::uint8_t{0});
    t.sound = sound_intro + all + Bytes{0x0D} + backlink + end;
    if (memo) {
        t.memo_name = foxpro ? "T.FPT" : "T.DBT";
        t.memo = memo_file_for(t, dice, t.header_size + t.record_size - columns.back().length);
    }
    return t;
}

enum class DamageKind { none, count, intro_zeroed, intro_garbage, record_size_zeroed, cut, cut_at_end,
                        header_overwritten,
                        // The garbles that keep the stated facts consistent with each other.
                        record_size_times_count, record_size_garbage, header_size_bit, version_bit,
                        intro_zeroed_and_cut,
                        // Damage to the memo file beside the table.
                        memo_next_free_low, memo_header_zeroed, memo_header_garbage };
constexpr std::size_t DAMAGE_KINDS = 16;

// The memo file as the damage leaves it: a next free block inside the blocks
// in use, the whole header block zeroed, or overwritten with noise whose next
// free block lies far past the file's end.
Bytes damaged_memo(Dice& dice, const Table& t, DamageKind kind)
{
    Bytes memo = t.memo;
    if (memo.empty()) {
        return memo;
    }
    const bool fpt = t.kind == TableKind::foxpro_memo;
    if (kind == DamageKind::memo_next_free_low) {
        const std::size_t next = fpt ? (std::size_t{memo[2]} << 8 | memo[3]) : (std::size_t{memo[1]} << 8 | memo[0]);
        const std::size_t low = below(dice, next);
        memo[fpt ? 3 : 0] = static_cast<std::uint8_t>(low);
        memo[fpt ? 2 : 1] = static_cast<std::uint8_t>(low >> 8);
    } else if (kind == DamageKind::memo_header_zeroed) {
        std::fill(memo.begin(), memo.begin() + 512, std::uint8_t{0});
    } else if (kind == DamageKind::memo_header_garbage) {
        for (std::size_t i = 0; i < 512; ++i) {
            memo[i] = static_cast<std::uint8_t>(below(dice, 256));
        }
        memo[fpt ? 0 : 3] = static_cast<std::uint8_t>(1 + below(dice, 255));
    }
    return memo;
}

Bytes with_le16(Bytes bytes, std::size_t at, std::size_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return bytes;
}

Bytes damaged(Dice& dice, const Table& t, DamageKind kind)
{
    Bytes bytes = t.bytes;
    const std::size_t intro = t.kind == TableKind::ii ? 8 : 32;
    switch (kind) {
    case DamageKind::none: break;
    case DamageKind::count:
        bytes[t.kind == TableKind::ii ? 1 : 4] = static_cast<std::uint8_t>(below(dice, 256));
        break;
    case DamageKind::intro_zeroed: std::fill(bytes.begin(), bytes.begin() + static_cast<long>(intro), 0); break;
    case DamageKind::intro_garbage:
        for (std::size_t i = 0; i < intro; ++i) {
            bytes[i] = static_cast<std::uint8_t>(below(dice, 256));
        }
        break;
    case DamageKind::record_size_zeroed:
        bytes[t.kind == TableKind::ii ? 6 : 10] = 0;
        bytes[t.kind == TableKind::ii ? 7 : 11] = 0;
        break;
    case DamageKind::cut:
        bytes.resize(t.header_size + below(dice, bytes.size() - t.header_size + 1));
        break;
    case DamageKind::cut_at_end: bytes.resize(bytes.size() - 1 - below(dice, 3)); break;
    case DamageKind::header_overwritten:
        for (std::size_t i = 0; i < t.header_size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(below(dice, 256));
        }
        break;
    case DamageKind::record_size_times_count: {
        // Count n/k and record size k times the real one: the two agree with each other.
        const std::size_t k = 2 + below(dice, 3);
        if (t.kind != TableKind::ii && t.record_size * k <= 65535) {
            bytes = with_le16(bytes, 10, t.record_size * k);
            bytes[4] = static_cast<std::uint8_t>(t.records / k);
            bytes[5] = static_cast<std::uint8_t>((t.records / k) >> 8);
        }
        break;
    }
    case DamageKind::record_size_garbage:
        bytes = with_le16(bytes, t.kind == TableKind::ii ? 6 : 10, 1 + below(dice, 300));
        break;
    case DamageKind::header_size_bit:
        if (t.kind != TableKind::ii) {
            bytes = with_le16(bytes, 8, t.header_size ^ (std::size_t{1} << below(dice, 16)));
        }
        break;
    case DamageKind::version_bit: bytes[0] = static_cast<std::uint8_t>(bytes[0] ^ (1U << below(dice, 8))); break;
    case DamageKind::intro_zeroed_and_cut:
        std::fill(bytes.begin(), bytes.begin() + static_cast<long>(intro), 0);
        bytes.resize(t.header_size + below(dice, bytes.size() - t.header_size + 1));
        break;
    case DamageKind::memo_next_free_low:
    case DamageKind::memo_header_zeroed:
    case DamageKind::memo_header_garbage: break;  // the memo file's (damaged_memo)
    }
    return bytes;
}

// Every record of the table that survived the damage whole is where it was,
// byte for byte, in `after`.
void expect_records_kept(const Table& t, const Bytes& bad, const Bytes& after, const std::string& context)
{
    const std::size_t whole = std::min(t.records, (std::min(bad.size(), t.bytes.size()) - t.header_size) /
                                                      t.record_size);
    for (std::size_t r = 0; r < whole; ++r) {
        const std::size_t at = t.header_size + r * t.record_size;
        ASSERT_GE(after.size(), at + t.record_size) << "record " << r << " cut off\n" << context;
        EXPECT_TRUE(std::equal(after.begin() + static_cast<long>(at),
                               after.begin() + static_cast<long>(at + t.record_size),
                               t.bytes.begin() + static_cast<long>(at)))
            << "record " << r << " changed\n" << context;
    }
}

class RandomRescue : public ScratchTest, public ::testing::WithParamInterface<unsigned> {
protected:
    // tabrescue --yes, then --undo: a sound table at the end or no change at
    // all, no whole record touched, and the damaged bytes back after the undo.
    void check_one_step_rescue(const Table& t, const Bytes& bad, const Bytes& bad_memo, bool sound)
    {
        std::vector<std::string> arguments{"--yes", "T"};
        if (coin(sound_dice)) {
            arguments.push_back("S");
        }
        const RunResult run = run_program(tabrescue_path(), arguments, dir());
        ASSERT_TRUE(run.status == 0 || run.status == 1) << run.out << run.err;
        const Bytes after = read("T.DBF");
        // S no sound table that fits T: the two are two tables, each rescued as
        // a run of it alone would; the sound table, sound but for its memo file, stays.
        const bool two_tables = run.err.find("Two tables, each rescued on its own: ") != std::string::npos;
        if (two_tables) {
            EXPECT_EQ(read("S.DBF"), t.sound) << run.out;
        }
        if (two_tables && run.out.find("T.DBF: not sound: ") == 0 && run.out.find("; rescued, undo file") == std::string::npos) {
            EXPECT_EQ(after, bad) << "changed without a rescue\n" << run.out;
            EXPECT_FALSE(exists("T.DBF.undo"));
            return;
        }
        if ((run.status == 1 && !two_tables) || sound) {
            EXPECT_EQ(after, bad) << "changed without a rescue\n" << run.out;
            if (!t.memo.empty()) {
                EXPECT_EQ(read(t.memo_name), bad_memo) << "memo file changed without a rescue\n" << run.out;
            }
            EXPECT_FALSE(exists("T.DBF.undo"));
            EXPECT_TRUE(!sound || run.status == 0) << run.out;
            return;
        }
        ASSERT_EQ(run_program(TABCHECK_PATH, {"T"}, dir()).status, 0) << run.out;
        expect_records_kept(t, bad, after, run.out);
        if (!t.memo.empty() && bad_memo != t.memo) {
            // Its next free block and block size are told by the memos: back byte for byte; the
            // header's other bytes, which nothing tells, as the damage left them.
            Bytes mended = bad_memo;
            const std::size_t block_size_at = t.kind == TableKind::foxpro_memo ? 6 : 20;
            std::copy_n(t.memo.begin(), 4, mended.begin());
            if (t.kind != TableKind::iii_memo) {
                std::copy_n(t.memo.begin() + static_cast<long>(block_size_at), 2,
                            mended.begin() + static_cast<long>(block_size_at));
            }
            EXPECT_EQ(read(t.memo_name), mended) << "the memo file not mended\n" << run.out;
        }
        const RunResult undo = run_program(tabrescue_path(), {"--undo", "T"}, dir());
        EXPECT_EQ(undo.status, 0) << undo.err;
        EXPECT_EQ(read("T.DBF"), bad) << "the undo did not give the damaged table back";
        if (!t.memo.empty()) {
            EXPECT_EQ(read(t.memo_name), bad_memo) << "the undo did not give the damaged memo file back";
        }
        EXPECT_FALSE(exists("T.DBF.undo"));
    }

    Dice sound_dice = dice_for(GetParam() * 7U);
};

TEST_P(RandomRescue, PrintedRescueNeverHarmsARecordAndNeverRepeats)
{
    Dice dice = dice_for(GetParam());
    for (int run = 0; run < RUNS_PER_SEED; ++run) {
        SCOPED_TRACE("seed " + std::to_string(GetParam()) + " run " + std::to_string(run));
        const Table t = random_table(dice);
        const auto kind = static_cast<DamageKind>(below(dice, DAMAGE_KINDS));
        if (t.bytes.size() < t.header_size + 1) {
            continue;
        }
        const Bytes bad = damaged(dice, t, kind);
        const Bytes bad_memo = damaged_memo(dice, t, kind);
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(t.kind)) + " damage " +
                     std::to_string(static_cast<int>(kind)));
        std::filesystem::remove(path("T.DBT"));
        std::filesystem::remove(path("T.FPT"));
        std::filesystem::remove(path("T_SALVAGE.DBF"));
        std::filesystem::remove(path("T.DBF.undo"));
        write("T.DBF", bad);
        write("S.DBF", t.sound);
        if (!t.memo.empty()) {
            write(t.memo_name, bad_memo);
        }

        const RunResult first = run_program(TABCHECK_PATH, {"T"}, dir());
        if (first.status == 2) {
            // Noise over the whole header of a record or two leaves no sign of a
            // table by itself: records at the sound table's layout are that sign.
            ASSERT_EQ(kind, DamageKind::header_overwritten) << first.out << first.err;
            ASSERT_NE(first.err.find("Unable to check: not a dBASE table ("), std::string::npos) << first.err;
            const RunResult sound = run_program(tabrescue_path(), {"--yes", "T", "S"}, dir());
            expect_records_kept(t, bad, read("T.DBF"), first.out);
            if (sound.status == 0) {
                EXPECT_EQ(run_program(TABCHECK_PATH, {"T"}, dir()).status, 0) << sound.out << sound.err;
            } else {
                EXPECT_EQ(sound.status, 2) << sound.out << sound.err;
                EXPECT_EQ(read("T.DBF"), bad) << "a file that is no table changed";
            }
            continue;
        }
        ASSERT_TRUE(first.status == 0 || first.status == 1) << first.out << first.err;
        ASSERT_EQ(read("T.DBF"), bad) << "tabcheck changed the table";
        check_one_step_rescue(t, bad, bad_memo, first.status == 0);
        write("T.DBF", bad);
        if (!t.memo.empty()) {
            write(t.memo_name, bad_memo);
        }
        if (kind == DamageKind::none) {
            EXPECT_EQ(first.status, 0) << "a sound table called not sound\n" << first.out << first.err;
        }
        if (first.status == 0) {
            continue;
        }
        // A first rescue may leave a second, smaller one (a count that only
        // the restored header shows); a third round would be a repeat.
        std::string out = first.out;
        std::vector<std::string> done;
        for (int round = 0; round < 2; ++round) {
            const PrintedRescue rescue = printed_rescue(out);
            if (rescue.commands.empty()) {
                break;  // a refusal, with its reason printed
            }
            ASSERT_TRUE(std::find(done.begin(), done.end(), out.substr(out.find("verdict"))) == done.end())
                << "the same rescue again\n" << out;
            done.push_back(out.substr(out.find("verdict")));
            const RunResult steps = run_printed_rescue(rescue, dir(), "S.DBF");
            ASSERT_EQ(steps.status, 0) << out << steps.err;
            std::filesystem::remove(path("T.DBF.undo"));  // the rescue kept, as its note says
            const RunResult again = run_program(TABCHECK_PATH, {"T"}, dir());
            out = again.out;
            if (again.status == 0) {
                break;
            }
        }
        // What the hand's tools do not reach, the files beside the table, the
        // one-step line printed then mends.
        if (const std::string step = printed_one_step(out); !done.empty() && !step.empty()) {
            const RunResult mend = run_program(tabrescue_path(), {"--yes", "T"}, dir());
            EXPECT_EQ(mend.status, 0) << step << "\n" << out << mend.out << mend.err;
        }
        // Every record that survived whole is where it was, byte for byte.
        expect_records_kept(t, bad, read("T.DBF"), first.out);
        if (!done.empty()) {
            const RunResult last = run_program(TABCHECK_PATH, {"T"}, dir());
            EXPECT_EQ(last.status, 0) << "the rescue did not finish\n" << first.out << last.out << last.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomRescue, ::testing::Range(5000U, 5020U));

}  // namespace
}  // namespace tabkit::test
