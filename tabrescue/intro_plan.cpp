/*
 * Turns the evidence about a damaged table into byte changes for the first bytes of its header.
 * plan_intro settles the version first, then the date, the record count and the sizes; for the
 * layouts after dBASE II it goes on to the reserved bytes and the language driver. The record walk
 * supplies count and sizes, while choose_version weighs backlink, memo fields and memo file. Each
 * value goes through set_bytes beside the old head, so a field that already agrees adds no change.
 */
#include <algorithm>
#include <cstdio>

#include "finding_report.h"
#include "rescue_plan.h"
#include "salvage_rules.h"
#include "table_kinds.h"

namespace tabkit {

namespace {

// The mask keeps the text to two digits, so "0x83" and its ending zero take five of the eight
// bytes.
std::string hex_byte(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFU);
    return text;
}

// Low byte first, and only the low 16 bits are kept: 392 (0x0188) becomes 88 01.
ByteBlock le16(std::uint32_t value)
{
    ByteBlock bytes(2);
    write_le16(static_cast<std::uint16_t>(value), std::span<std::uint8_t, 2>(bytes.data(), 2));
    return bytes;
}

// Lets store_record_count place the value in a blank intro and cuts out just the count's bytes, so
// that place and width follow the layout. The count is narrowed to 32 bits on the way.
ByteBlock count_bytes(TableLayout layout, std::int64_t count)
{
    HeaderIntro intro{};
    store_record_count(layout, static_cast<std::int32_t>(count), HeaderRecord(intro.data(), intro.size()));
    const CountField field = record_count_field(layout);
    return ByteBlock(intro.begin() + static_cast<long>(field.offset),
                     intro.begin() + static_cast<long>(field.offset + field.width));
}

// 0x00 is on the list, so an unset mark is not taken for noise.
bool plausible_language_driver(std::uint8_t mark)
{
    // The code page marks readers know; anything else is taken for noise.
    static constexpr std::uint8_t KNOWN[] = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x08, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13,
        0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1F, 0x22, 0x23, 0x24, 0x25, 0x26,
        0x37, 0x40, 0x4D, 0x4E, 0x4F, 0x50, 0x57, 0x58, 0x59, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A,
        0x6B, 0x6C, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x86, 0x87, 0x88, 0x96, 0x97, 0x98, 0xC8,
        0xC9, 0xCA, 0xCB, 0xCC};
    return std::find(std::begin(KNOWN), std::end(KNOWN), mark) != std::end(KNOWN);
}

// Where known is false, version is only a filler and why holds the reason for refusing, which
// plan_intro copies to why_not.
struct VersionChoice {
    bool known = false;
    std::uint8_t version = 0;
    std::string why;
};

bool version_fits(std::uint8_t version, bool backlink, bool memo, MemoFormat memo_file)
{
    // 0x02 cannot fit here, since plan_intro settles the dBASE II layout before it asks for a
    // choice.
    if (!is_known_version(version) || version == 0x02 || is_dbase7_version(version)) {
        return false;
    }
    // Some writers put the backlink behind a FoxPro 2 header too.
    const bool may_have_backlink = is_backlink_version(version) || version == 0xF5;
    // Both directions must agree: a backlink needs a version that may have one, and a backlink
    // version needs a backlink. 0xF5 passes either way.
    if ((backlink && !may_have_backlink) || (!backlink && is_backlink_version(version))) {
        return false;
    }
    const MemoFormat declared = memo_format_for_version(version);
    // Only .FPT against not .FPT is compared, so a version that declares dbt_iii passes beside a
    // dbt_iv memo file.
    if (memo) {
        return declared != MemoFormat::none && (memo_file == MemoFormat::fpt) == (declared == MemoFormat::fpt);
    }
    // Without memo fields, a version that declares a .DBT memo is refused, while one that declares
    // .FPT may stay.
    return declared == MemoFormat::none || declared == MemoFormat::fpt;
}

// The version byte the evidence tells: the old one where it survived and fits
// the records and the memo file, else the one they call for.
VersionChoice choose_version(const TableFacts& facts, bool lost)
{
    const bool backlink = behind_backlink(facts);
    const bool memo = facts.list.memo_fields;
    const MemoFormat memo_file = facts.memo.format;
    const std::uint8_t old = facts.intro.version;
    if (!lost && version_fits(old, backlink, memo, memo_file)) {
        return {true, old, "kept"};
    }
    // Must come before the backlink test, which would settle on 0x30 although 0xF5 is possible
    // too.
    if (version_cannot_be_told(facts, lost)) {
        return {false, 0,
                "the records lie behind a backlink with a .FPT memo file, which FoxPro 2 (0xF5) and Visual FoxPro "
                "(0x30) both write, so the lost version byte cannot be told"};
    }
    if (backlink) {
        return {true, 0x30, "the records lie behind a 263-byte backlink, as in Visual FoxPro"};
    }
    if (!memo) {
        return {true, 0x03, "no backlink and no memo fields"};
    }
    // No backlink and memo fields present: only the kind of memo file is left to decide, and
    // without one the choice stays unknown.
    switch (memo_file) {
    case MemoFormat::fpt: return {true, 0xF5, "memo fields and a .FPT memo file beside the table"};
    case MemoFormat::dbt_iii: return {true, 0x83, "memo fields and a dBASE III .DBT memo file beside the table"};
    case MemoFormat::dbt_iv: return {true, 0x8B, "memo fields and a dBASE IV .DBT memo file beside the table"};
    case MemoFormat::none: break;
    }
    return {false, 0, "memo fields, but no memo file beside the table to tell which version byte"};
}

}  // namespace

// The old count is read in the same layout, for the reason text alone. head must hold at least a
// whole HeaderPrefix, as copy_n does not check its length.
void plan_count(TableLayout layout, std::span<const std::uint8_t> head, const RecordWalk& walk, RescuePlan& plan)
{
    const CountField field = record_count_field(layout);
    HeaderPrefix prefix{};
    std::copy_n(head.begin(), prefix.size(), prefix.begin());
    set_bytes(plan.changes, head, field.offset, count_bytes(layout, walk.records),
              "record count " + std::to_string(read_record_count(layout, prefix)) + " -> " +
                  std::to_string(walk.records) + ": " +
                  counted(walk.records, "whole record", "whole records") + " behind the header");
}

// A new intro from the evidence, each field changed apart with its reason.
void plan_intro(const TableFacts& facts, const Verdict& verdict, std::span<const std::uint8_t> head,
                RescuePlan& plan)
{
    const RecordWalk& walk = facts.placement.walk;
    const bool lost = intro_is_lost(facts, verdict);
    const TableLayout layout = facts.intro.layout;
    if (layout == TableLayout::II) {
        set_bytes(plan.changes, head, VERSION_BYTE, {0x02},
                  "version " + hex_byte(facts.intro.version) + " -> 0x02: the field descriptors of dBASE II");
    } else {
        const VersionChoice version = choose_version(facts, lost);
        // Clearing the changes and returning keeps a half-made header plan from reaching the
        // caller.
        if (!version.known) {
            plan.sure = false;
            plan.why_not = version.why;
            plan.changes.clear();
            return;
        }
        set_bytes(plan.changes, head, VERSION_BYTE, {version.version},
                  "version " + hex_byte(facts.intro.version) + " -> " + hex_byte(version.version) + ": " +
                      version.why);
    }
    const TableDate old_date = facts.intro.date;
    // The date is judged by itself: a plausible one is kept even where the intro counts as lost.
    if (!plausible_date(old_date)) {
        // dBASE II stores month, day, year and the later layouts year, month, day, so the order of
        // the block must match the start byte chosen for it below.
        const ByteBlock date = layout == TableLayout::II
                                   ? ByteBlock{SALVAGE_DATE.month, SALVAGE_DATE.day, SALVAGE_DATE.year}
                                   : ByteBlock{SALVAGE_DATE.year, SALVAGE_DATE.month, SALVAGE_DATE.day};
        set_bytes(plan.changes, head, layout == TableLayout::II ? II_MONTH_BYTE : III_IV_YEAR_BYTE, date,
                  "date of last update " + date_text(old_date) + " -> " + date_text(SALVAGE_DATE) +
                      ": the old one is no date");
    }
    plan_count(layout, head, walk, plan);
    // The dBASE II intro has no header size and no language driver, so its plan ends here.
    if (layout == TableLayout::II) {
        set_bytes(plan.changes, head, II_RECORD_SIZE_BYTE, le16(walk.record_size),
                  "record size " + std::to_string(facts.intro.record_size) + " -> " +
                      std::to_string(walk.record_size) + ": 1 + the field lengths");
        return;
    }
    const bool backlink = facts.placement.start == RecordStart::backlink;
    // With three fields the descriptors end at 32 + 3 * 32 + 1 = 129; a 263-byte backlink behind
    // them makes the header 392 bytes.
    set_bytes(plan.changes, head, III_IV_HEADER_SIZE_BYTE, le16(walk.header_size),
              "header size " + std::to_string(facts.intro.header_size) + " -> " + std::to_string(walk.header_size) +
                  (backlink ? ": the records line up behind a 263-byte backlink"
                            : facts.placement.start == RecordStart::terminator ? ": the records line up where the descriptors end"
                                                                 : ": the records line up there"));
    // The 1 is the deletion mark in front of each record: fields of 10 and 5 bytes give a record
    // size of 16.
    set_bytes(plan.changes, head, III_IV_RECORD_SIZE_BYTE, le16(walk.record_size),
              "record size " + std::to_string(facts.intro.record_size) + " -> " + std::to_string(walk.record_size) +
                  ": 1 + the field lengths");
    // Byte 29 is left out of both blocks, since the language driver gets its own change and reason
    // below.
    if (lost) {
        set_bytes(plan.changes, head, III_IV_RESERVED_BYTE, ByteBlock(III_IV_LANGUAGE_DRIVER_BYTE - III_IV_RESERVED_BYTE, 0),
                  "bytes 12 to 28 of a lost intro: nothing tells them, so 0");
        set_bytes(plan.changes, head, III_IV_LANGUAGE_DRIVER_BYTE + 1, ByteBlock(2, 0),
                  "bytes 30 and 31 of a lost intro: nothing tells them, so 0");
    }
    // The language driver tells readers how to decode text: a lost intro's
    // byte there is noise, however like a code page mark it looks.
    const std::uint8_t driver = head[III_IV_LANGUAGE_DRIVER_BYTE];
    // In an intro that survived, 0x03 stays and 0xFF, which is not on the list, becomes 0.
    if (lost || !plausible_language_driver(driver)) {
        set_bytes(plan.changes, head, III_IV_LANGUAGE_DRIVER_BYTE, {0},
                  "language driver " + hex_byte(driver) + " -> 0x00: " +
                      (lost ? "the intro is lost" : "no code page mark that readers know"));
    }
}

}  // namespace tabkit
