#include "rescue_plan.h"

#include <algorithm>

#include "command_word.h"
#include "finding_report.h"
#include "flag_scan.h"
#include "header_copy.h"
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
    plan.changes.push_back({at, ByteBlock(behind.begin(), behind.end()), {},
                            "remove a partial record of " + counted(walk.partial_size, "byte", "bytes") +
                                " at " + std::to_string(at),
                            {}});
    // Records lost at the end: the marker ends the ones left, as every kind's own writer ends them.
    plan.changes.push_back({at, {}, {EOF_MARKER}, "append end-of-file marker", {}});
}

// The sound table's header block over the table's first bytes, shown by what it changes.
void copy_header(const TableFacts& facts, std::span<const std::uint8_t> head, const SoundTable& sound,
                 const ByteBlock& header, const std::string& reason, RescuePlan& plan)
{
    const std::size_t size = std::min(head.size(), header.size());
    const ByteBlock old(head.begin(), head.begin() + static_cast<long>(size));
    const ByteBlock bytes(header.begin(), header.begin() + static_cast<long>(size));
    if (old != bytes) {
        plan.changes.push_back({0, old, bytes, reason, header_copy_lines(facts, old, sound.facts, bytes)});
    }
}

// The sound table's index flag, cleared where its index is not beside the
// table: said among the lines of the header block's copy.
void say_flag_dropped(const std::string& flags, RescuePlan& plan)
{
    if (!flags.empty() && !plan.changes.empty() && plan.changes.back().offset == 0) {
        plan.changes.back().shown.push_back(flags);
    }
}

void plan_with_sound_table(const TableFacts& facts, std::span<const std::uint8_t> head,
                           std::span<const std::uint8_t> behind, const SoundTable& sound, RescuePlan& plan)
{
    const IntroFields& intro = sound.facts.intro;
    const RecordWalk& walk = sound.records;
    const std::string sizes = "header size " + std::to_string(intro.header_size) + " and record size " +
                              std::to_string(intro.record_size);
    switch (sound_misfit(sound, head.size())) {
    case SoundMisfit::none: break;
    case SoundMisfit::not_sound:
        plan.why_not = "the sound table is not sound itself: tabcheck " + shell_word(sound.name) + " tells why";
        return;
    case SoundMisfit::fields_differ:
        plan.why_not = "the sound table's fields are not the table's: ";
        for (std::size_t i = 0; i < sound.differing.size(); ++i) {
            plan.why_not += (i == 0 ? "" : ", ") + sound.differing[i];
        }
        return;
    case SoundMisfit::no_record_size: plan.why_not = "the sound table's record size is 0"; return;
    case SoundMisfit::sizes_misfit: plan.why_not = "the sound table's " + sizes + " do not fit where the records lie"; return;
    case SoundMisfit::values_fail:
        plan.why_not = "the table's values do not parse at the sound table's layout: " +
                       std::to_string(parse_percent(sound.values)) + "% of " + grouped(sound.values.checked) +
                       " sampled do";
        return;
    }
    if (head.size() < sound.header.size()) {
        // Cut inside its header: no record is left, and the sound header, with
        // its end-of-file marker, makes an empty table of it again.
        ByteBlock header = sound.header;
        store_record_count(intro.layout, 0, HeaderRecord(header.data(), header.size()));
        const std::string flags = drop_absent_index_flag(facts, header);
        copy_header(facts, head, sound, header,
                    "the first " + counted(static_cast<std::int64_t>(head.size()), "byte", "bytes") +
                        " of the header block of " + sound.name + ":",
                    plan);
        say_flag_dropped(flags, plan);
        ByteBlock rest(header.begin() + static_cast<long>(head.size()), header.end());
        rest.push_back(EOF_MARKER);
        plan.changes.push_back({static_cast<std::int64_t>(head.size()), {}, rest,
                                "the rest of that header block and the end-of-file marker", {}});
        plan.sure = true;
        return;
    }
    ByteBlock header = sound.header;
    store_record_count(intro.layout, static_cast<std::int32_t>(walk.records), HeaderRecord(header.data(), header.size()));
    const std::string flags = drop_absent_index_flag(facts, header);
    copy_header(facts, head, sound, header,
                "the header block of " + sound.name + " (" +
                    counted(static_cast<std::int64_t>(header.size()), "byte", "bytes") + "):",
                plan);
    say_flag_dropped(flags, plan);
    plan_tail(walk, behind, plan);
    plan.sure = true;
}

// The sound-table routes that tabrescue takes from the table's own evidence:
// those tabglean cannot take, and damaged descriptors the values restore.
bool from_the_tables_evidence(const RescueChoice& rescue)
{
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

// What is lost for good: memos the records point at, records the .shx counts.
// --new-memo is asked for by name: where no memo file is missing it is refused, never passed over.
bool new_memo_refused(const TableFacts& facts, const Verdict& verdict, const SoundTable& sound, RescuePlan& plan)
{
    if (verdict.rescue.memo_file_missing || !facts.list.whole) {
        return false;
    }
    plan.why_not = "--new-memo makes a memo file only where the table's is missing, and ";
    if (facts.memo.format != MemoFormat::none) {
        plan.why_not.append(facts.memo.name).append(" lies beside it");
    } else if (!facts.list.memo_fields) {
        plan.why_not.append("none of its fields is a memo field");
    } else {
        return false;
    }
    plan.way_out = "\tWithout it:\n\t\ttabrescue " + shell_word(facts.companions.table_name);
    if (sound.given) {
        plan.way_out.append(" ").append(shell_word(sound.name));
    }
    plan.way_out.append("\n");
    return true;
}

std::string lasting_clause(const Verdict& verdict)
{
    for (const DamageFinding& f : verdict.damages) {
        if (f.kind == Damage::shapes_lost) {
            return f.file + " says " + counted(f.a - f.b, "record is", "records are") +
                   " lost, which only a backup brings back";
        }
        if (f.kind == Damage::memo_header_cut) {
            return f.file + " ends inside its header block, and only a backup brings its memos back";
        }
    }
    return "records point at memos that are not in " + verdict.rescue.memo_name +
           ": those pointers are record bytes, which tabrescue never changes, and only a backup brings the memos back";
}

// The deletion flag that is an end-of-file marker, set to a blank: no reader
// takes the byte for a flag, and the application, which reads by the count,
// takes the record for one in use.
void plan_marker_flag(const TableFacts& facts, RescuePlan& plan)
{
    const RecordWalk& walk = facts.placement.walk;
    const std::int64_t record = facts.placement.marker_flag_record;
    plan.changes.push_back({walk.header_size + record * static_cast<std::int64_t>(walk.record_size),
                            {EOF_MARKER},
                            {IN_USE_FLAG},
                            "deletion flag of record " + std::to_string(record + 1) +
                                ": an end-of-file marker amid the records that the count and the file's size give; "
                                "a blank, as the table's application takes it",
                            {}});
}

}  // namespace

RescuePlan plan_table_rescue(const TableFacts& facts, const Verdict& verdict, std::span<const std::uint8_t> head,
                             std::span<const std::uint8_t> behind, const SoundTable& sound, bool new_memo)
{
    RescuePlan plan;
    if (is_sound(verdict)) {
        plan.sure = true;
        return plan;
    }
    if (new_memo && new_memo_refused(facts, verdict, sound, plan)) {
        return plan;
    }
    if (const std::string refused = companions_refused(facts, verdict, new_memo, sound, plan); !refused.empty()) {
        plan.why_not = refused;
        return plan;
    }
    if (sound.given) {
        plan_with_sound_table(facts, head, behind, sound, plan);
        if (plan.sure) {
            plan_companions(facts, verdict, head, new_memo, true, plan);
        }
        return plan;
    }
    const RescueChoice& rescue = verdict.rescue;
    if (rescue.marker_flag_mend) {
        plan.sure = true;
        plan_marker_flag(facts, plan);
        plan_companions(facts, verdict, head, new_memo, false, plan);
        return plan;
    }
    plan.sound_table_helps = rescue.route == Route::sound_table;
    const bool companions_only = rescue.route == Route::none &&
                                 (rescue.obstacle == Obstacle::none || rescue.obstacle == Obstacle::memo_file_missing) &&
                                 (rescue.companion_mend || rescue.memo_file_missing);
    if (companions_only) {
        plan.sure = true;
        plan_companions(facts, verdict, head, new_memo, false, plan);
        return plan;
    }
    if (rescue.route == Route::none || (rescue.route == Route::sound_table && !from_the_tables_evidence(rescue))) {
        const bool lasting_only = rescue.route == Route::none && rescue.obstacle == Obstacle::none && rescue.lasting;
        plan.why_not = lasting_only ? lasting_clause(verdict) : obstacle_clause(rescue.obstacle);
        if (lasting_only) {
            // Neither tabglean nor tabmend has more to offer: the rest of the table reads as it is.
            plan.way_out = "\tThe rest of the table reads as it is.\n";
        }
        return plan;
    }
    plan.sure = true;
    if (rescue.route == Route::count) {
        plan_count(facts.intro.layout, head, facts.placement.walk, plan);
    } else {
        // tabglean's obstacles are none here: the intro is built anew.
        plan_intro(facts, head, plan);
        if (!plan.sure) {
            return plan;
        }
    }
    // The intro's fields in file order: II keeps its count before its date.
    std::stable_sort(plan.changes.begin(), plan.changes.end(),
                     [](const Change& a, const Change& b) { return a.offset < b.offset; });
    plan_tail(facts.placement.walk, behind, plan);
    plan.sound_table_helps = false;
    plan_companions(facts, verdict, head, new_memo, false, plan);
    return plan;
}

}  // namespace tabkit
