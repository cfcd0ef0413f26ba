/*
 * Turns a verdict into an ordered list of byte changes, or into the reason why none is offered. A
 * given sound table takes precedence: its header block replaces the damaged one once its checks
 * pass. Otherwise the verdict's route decides between correcting the record count and rebuilding
 * the intro. Routes that leave records behind finish with plan_tail, which replaces a partial last
 * record with an end marker. `sure` tells callers whether the changes may be used; a refusal
 * leaves it false and normally fills why_not.
 */
#include "rescue_plan.h"

#include <algorithm>

#include "command_word.h"
#include "finding_report.h"
#include "obstacle_text.h"
#include "table_kinds.h"

namespace tabkit {

namespace {

void plan_tail(const RecordWalk& walk, std::span<const std::uint8_t> behind, RescuePlan& plan)
{
    if (walk.tail != RecordTail::partial) {
        return;
    }
    const std::int64_t at = records_end(walk);
    // Removal and append share one offset, and their order matters: with whole records ending at
    // 500 and 7 bytes behind them, the 7 bytes go first and the marker then lands at 500.
    plan.changes.push_back({at, ByteBlock(behind.begin(), behind.end()), {},
                            "remove a partial record of " + counted(walk.partial_size, "byte", "bytes") +
                                " at " + std::to_string(at)});
    // Records lost at the end: the marker ends the ones left, as every kind's own writer ends them.
    plan.changes.push_back({at, {}, {EOF_MARKER}, "append end-of-file marker"});
}

// Each early refusal sets why_not and leaves `sure` false, and no change has been added by then.
// Only the two paths that reach the end of their changes set `sure`.
void plan_with_sound_table(std::span<const std::uint8_t> head, std::span<const std::uint8_t> behind,
                           const SoundTable& sound, RescuePlan& plan)
{
    const IntroFields& intro = sound.facts.intro;
    if (!sound.judged_sound || sound.header.size() != intro.header_size) {
        plan.why_not = "the sound table is not sound itself: tabcheck " + shell_word(sound.name) + " tells why";
        return;
    }
    if (!sound.differing.empty()) {
        plan.why_not = "the sound table's fields are not the table's: ";
        for (std::size_t i = 0; i < sound.differing.size(); ++i) {
            plan.why_not += (i == 0 ? "" : ", ") + sound.differing[i];
        }
        return;
    }
    const RecordWalk& walk = sound.records;
    const std::string sizes = "header size " + std::to_string(intro.header_size) + " and record size " +
                              std::to_string(intro.record_size);
    // Tested before `walked`, because a file this short may never have been walked and still has a
    // plan.
    if (head.size() < sound.header.size()) {
        // Cut inside its header: no record is left, and the sound header, with
        // its end-of-file marker, makes an empty table of it again.
        ByteBlock header = sound.header;
        // The count is written into the copy, so the block held in `sound` keeps its own count.
        store_record_count(intro.layout, 0, HeaderRecord(header.data(), header.size()));
        const ByteBlock old(head.begin(), head.end());
        // The header is split where the old bytes end, since only existing bytes can be
        // overwritten. With a 97-byte header and 40 bytes left, bytes 0 to 39 are overwritten, and
        // the other 57 plus the marker are appended at 40.
        set_bytes(plan.changes, head, 0, ByteBlock(header.begin(), header.begin() + static_cast<long>(old.size())),
                  "the header block of " + sound.name + " (" + sizes + ") over the " +
                      counted(static_cast<std::int64_t>(old.size()), "byte", "bytes") + " left of the table");
        ByteBlock rest(header.begin() + static_cast<long>(old.size()), header.end());
        rest.push_back(EOF_MARKER);
        plan.changes.push_back({static_cast<std::int64_t>(old.size()), {}, rest,
                                "append the rest of that header block, record count 0, and the end-of-file marker"});
        plan.sure = true;
        return;
    }
    if (!sound.walked) {
        plan.why_not = "the sound table's record size is 0";
        return;
    }
    if (walk.odd > 0 || (walk.records == 0 && walk.tail == RecordTail::partial)) {
        plan.why_not = "the sound table's " + sizes + " do not fit where the records lie";
        return;
    }
    if (!values_agree(sound.values)) {
        plan.why_not = "the table's values do not parse at the sound table's layout: " +
                       std::to_string(parse_percent(sound.values)) + "% of " + grouped(sound.values.checked) +
                       " sampled do";
        return;
    }
    ByteBlock header = sound.header;
    // The count comes from the walk of the damaged table; the one in the sound header belongs to
    // the other table's records.
    store_record_count(intro.layout, static_cast<std::int32_t>(walk.records), HeaderRecord(header.data(), header.size()));
    set_bytes(plan.changes, head, 0, header,
              "the header block of " + sound.name + " (" + sizes + "), record count " +
                  std::to_string(walk.records) + ": " + counted(walk.records, "whole record", "whole records") +
                  " behind the header");
    plan_tail(walk, behind, plan);
    plan.sure = true;
}

// The sound-table routes that tabrescue takes from the table's own evidence:
// those tabglean cannot take, and damaged descriptors the values restore.
bool from_the_tables_evidence(const RescueChoice& rescue)
{
    // An obstacle not listed falls to the default and is refused, so a new one needs its own case
    // here before it is planned without a sound table.
    switch (rescue.obstacle) {
    case Obstacle::backlink:
    case Obstacle::gap:
    case Obstacle::fpt_memo:
    case Obstacle::version:
    case Obstacle::stale_slots:
    case Obstacle::record_size:
    case Obstacle::salvage_stops_early: return true;
    case Obstacle::descriptor_damaged: return rescue.one_step;
    default: return false;
    }
}

}  // namespace

// A sound table's plan is sure but holds no changes, so callers must tell "nothing to do" from
// "not possible" by `sure`, not by an empty list.
RescuePlan plan_table_rescue(const TableFacts& facts, const Verdict& verdict, std::span<const std::uint8_t> head,
                             std::span<const std::uint8_t> behind, const SoundTable& sound)
{
    RescuePlan plan;
    if (is_sound(verdict)) {
        plan.sure = true;
        return plan;
    }
    if (sound.given) {
        plan_with_sound_table(head, behind, sound, plan);
        return plan;
    }
    const RescueChoice& rescue = verdict.rescue;
    // Set before the refusals below so that they carry the hint that print_no_rescue shows;
    // cleared again once a plan is complete.
    plan.sound_table_helps = rescue.route == Route::sound_table;
    if (rescue.route == Route::none || (rescue.route == Route::sound_table && !from_the_tables_evidence(rescue))) {
        plan.why_not = obstacle_clause(rescue.obstacle);
        return plan;
    }
    if (rescue.memo_file_missing) {
        plan.why_not = obstacle_clause(Obstacle::memo_file_missing);
        return plan;
    }
    // Set before plan_intro runs, because that call withdraws it when the version byte cannot be
    // told. The check after the call depends on this order.
    plan.sure = true;
    if (rescue.route == Route::count) {
        plan_count(facts.intro.layout, head, facts.placement.walk, plan);
    } else {
        // tabglean's obstacles are none here: the intro is built anew.
        plan_intro(facts, verdict, head, plan);
        if (!plan.sure) {
            return plan;
        }
    }
    // The intro's fields in file order: II keeps its count before its date.
    std::stable_sort(plan.changes.begin(), plan.changes.end(),
                     [](const Change& a, const Change& b) { return a.offset < b.offset; });
    // Added after the sort, which keeps the overwrites first, then the removal, then the append.
    plan_tail(facts.placement.walk, behind, plan);
    plan.sound_table_helps = false;
    return plan;
}

}  // namespace tabkit
