#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "finding_report.h"
#include "index_files.h"
#include "record_fields.h"
#include "rescue_plan.h"
#include "salvage_rules.h"
#include "table_kinds.h"
#include "version_choice.h"
#include "visible_text.h"

namespace tabkit {

TableDate rescue_date()
{
    // Tests fix the day (TABKIT_TODAY=YYYY-MM-DD), so that a rescue's bytes are known.
    int year = 0;
    int month = 0;
    int day = 0;
    const char* fixed = std::getenv("TABKIT_TODAY");
    if (fixed == nullptr || std::sscanf(fixed, "%4d-%2d-%2d", &year, &month, &day) != 3) {
        const std::time_t now = std::time(nullptr);
        const std::tm* local = std::localtime(&now);
        year = local->tm_year + 1900;
        month = local->tm_mon + 1;
        day = local->tm_mday;
    }
    // The year as years since 1900, as dBASE and python3-dbf store it.
    return TableDate{static_cast<std::uint8_t>(year - 1900), static_cast<std::uint8_t>(month),
                     static_cast<std::uint8_t>(day)};
}


namespace {

ByteBlock le16(std::uint32_t value)
{
    ByteBlock bytes(2);
    write_le16(static_cast<std::uint16_t>(value), std::span<std::uint8_t, 2>(bytes.data(), 2));
    return bytes;
}

ByteBlock count_bytes(TableLayout layout, std::int64_t count)
{
    HeaderIntro intro{};
    store_record_count(layout, static_cast<std::int32_t>(count), HeaderRecord(intro.data(), intro.size()));
    const CountField field = record_count_field(layout);
    return ByteBlock(intro.begin() + static_cast<long>(field.offset),
                     intro.begin() + static_cast<long>(field.offset + field.width));
}

const char* header_size_reason(RecordStart start)
{
    switch (start) {
    case RecordStart::backlink: return ": the records follow a 263-byte backlink";
    case RecordStart::terminator: return ": the records follow the field list";
    default: return ": the records line up there";
    }
}

// The bytes of the descriptors that the evidence restores: a lost
// terminator, and type bytes one bit from the only type that fits.
void plan_descriptors(const TableFacts& facts, std::span<const std::uint8_t> head, RescuePlan& plan)
{
    if (facts.list.terminator_lost) {
        set_bytes(plan.changes, head, facts.list.end - 1, {HEADER_TERMINATOR},
                  "header terminator " + byte_in_hex(facts.list.lost_terminator_byte) +
                      " -> 0x0D: the stated header size ends the list there");
    }
    for (const FieldRepair& repair : facts.field_repairs) {
        const RecordField& field = facts.fields[repair.field];
        const std::size_t at = intro_size(facts.intro.layout) + repair.field * slot_size(facts.intro.layout) + repair.at;
        set_bytes(plan.changes, head, at, repair.bytes,
                  "field " + std::to_string(repair.field + 1) + " " + visible(field.name) + ", " + visible(repair.what));
    }
}

}  // namespace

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

namespace {

// A date no writer sets becomes the day of the rescue, as every writer
// sets it when it changes a table.
void plan_date(const TableFacts& facts, std::span<const std::uint8_t> head, RescuePlan& plan)
{
    const TableLayout layout = facts.intro.layout;
    const TableDate old_date = facts.intro.date;
    if (plausible_date(old_date)) {
        return;
    }
    const TableDate today = rescue_date();
    const ByteBlock date = layout == TableLayout::II ? ByteBlock{today.month, today.day, today.year}
                                                     : ByteBlock{today.year, today.month, today.day};
    set_bytes(plan.changes, head, layout == TableLayout::II ? II_MONTH_BYTE : III_IV_YEAR_BYTE, date,
              "date of last update " + date_text(old_date) + " -> " + date_text(today) + ", today");
}

// Bytes 12 to 31 of a lost intro but the language driver: zeros, or the
// table flags where the table shows them.
void plan_lost_intro_bytes(const TableFacts& facts, std::span<const std::uint8_t> head, std::uint8_t version,
                           RescuePlan& plan)
{
    std::string flags_why;
    const std::uint8_t flags = lost_intro_flags(facts, head, version, flags_why);
    if (flags == 0) {
        set_bytes(plan.changes, head, III_IV_RESERVED_BYTE,
                  ByteBlock(III_IV_LANGUAGE_DRIVER_BYTE - III_IV_RESERVED_BYTE, 0),
                  "bytes 12 to 28 of lost first 32 bytes: nothing tells them, so 0");
    } else {
        set_bytes(plan.changes, head, III_IV_RESERVED_BYTE,
                  ByteBlock(III_IV_LANGUAGE_DRIVER_BYTE - 1 - III_IV_RESERVED_BYTE, 0),
                  "bytes 12 to 27 of lost first 32 bytes: nothing tells them, so 0");
        set_bytes(plan.changes, head, TABLE_FLAGS_BYTE, {flags},
                  "table flags " + byte_in_hex(head[TABLE_FLAGS_BYTE]) + " -> " + byte_in_hex(flags) +
                      ": " + flags_why);
    }
    set_bytes(plan.changes, head, III_IV_LANGUAGE_DRIVER_BYTE + 1, ByteBlock(2, 0),
              "bytes 30 and 31 of lost first 32 bytes: nothing tells them, so 0");
}

// The language driver tells readers how to decode text: a lost intro's
// byte there is noise, however like a code page mark it looks.
void plan_language_driver(const TableFacts& facts, std::span<const std::uint8_t> head, bool lost, RescuePlan& plan)
{
    const std::uint8_t driver = head[III_IV_LANGUAGE_DRIVER_BYTE];
    if (!lost && known_language_driver(driver)) {
        return;
    }
    std::string why;
    const std::uint8_t mark = code_page_mark(facts, lost, why);
    set_bytes(plan.changes, head, III_IV_LANGUAGE_DRIVER_BYTE, {mark},
              "language driver " + byte_in_hex(driver) + " -> " + byte_in_hex(mark) + ": " + why);
    if (mark == driver && facts.told_page.high_bytes > 0) {
        // No byte to change, but the page is lost all the same: the plan says so.
        plan.notes.push_back("language driver " + byte_in_hex(driver) + " stays: " + why);
    }
}

}  // namespace

// The intro's fields from the evidence, each changed apart with its reason;
// the bytes of an intro that is not lost are kept wherever they fit the rest.
void plan_intro(const TableFacts& facts, std::span<const std::uint8_t> head, RescuePlan& plan)
{
    const RecordWalk& walk = facts.placement.walk;
    const bool lost = intro_is_lost(facts);
    const TableLayout layout = facts.intro.layout;
    const VersionChoice version = choose_version(facts, lost);
    if (!version.known) {
        plan.sure = false;
        plan.why_not = version.why;
        plan.changes.clear();
        return;
    }
    set_bytes(plan.changes, head, VERSION_BYTE, {version.version},
              "version " + byte_in_hex(facts.intro.version) + " -> " + byte_in_hex(version.version) + ": " + version.why);
    plan_date(facts, head, plan);
    plan_count(layout, head, walk, plan);
    if (layout == TableLayout::II) {
        set_bytes(plan.changes, head, II_RECORD_SIZE_BYTE, le16(walk.record_size),
                  "record size " + std::to_string(facts.intro.record_size) + " -> " +
                      std::to_string(walk.record_size) + ": 1 + the field lengths");
        plan_descriptors(facts, head, plan);
        return;
    }
    set_bytes(plan.changes, head, III_IV_HEADER_SIZE_BYTE, le16(walk.header_size),
              "header size " + std::to_string(facts.intro.header_size) + " -> " + std::to_string(walk.header_size) +
                  header_size_reason(facts.placement.start));
    set_bytes(plan.changes, head, III_IV_RECORD_SIZE_BYTE, le16(walk.record_size),
              "record size " + std::to_string(facts.intro.record_size) + " -> " + std::to_string(walk.record_size) +
                  ": 1 + the field lengths");
    if (lost) {
        plan_lost_intro_bytes(facts, head, version.version, plan);
    }
    plan_language_driver(facts, head, lost, plan);
    plan_descriptors(facts, head, plan);
}

}  // namespace tabkit
