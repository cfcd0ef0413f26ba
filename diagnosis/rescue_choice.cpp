// The rescue that fits the damage judge_table found.
#include "salvage_rules.h"
#include "table_kinds.h"
#include "verdict.h"

namespace tabkit {

namespace {

// The count tabmend is to store, and whether its own estimate gives it.
void set_count(RescueChoice& rescue, const RecordWalk& walk, std::int64_t header_size, std::int64_t record_size,
               std::int64_t file_size)
{
    rescue.count = walk.records;
    rescue.count_by_estimate = (file_size - header_size) / record_size == walk.records;
    if (walk.tail == RecordTail::partial) {
        rescue.cut = true;
        rescue.cut_size = records_end(walk);
    }
}

// The version byte the table had, as far as the evidence tells, and why
// tabglean could not write it back, if so.
Obstacle plan_salvage_type(const TableFacts& facts, const Verdict& verdict, RescueChoice& rescue)
{
    const DescriptorList& list = facts.list;
    const std::uint8_t version = facts.intro.version;
    if (facts.intro.layout == TableLayout::II) {
        rescue.type_char = '2';
        if (facts.salvage.record_size != list.record_size) {
            return Obstacle::stale_slots;
        }
    }
    if (facts.placement.walk.record_size != facts.salvage.record_size) {
        return Obstacle::record_size;
    }
    if (facts.intro.layout == TableLayout::II) {
        return Obstacle::none;
    }
    if (facts.placement.start == RecordStart::backlink) {
        return Obstacle::backlink;
    }
    if (facts.placement.start != RecordStart::terminator) {
        return Obstacle::gap;
    }
    if (!facts.salvage.guess_takes_list && !facts.salvage.answers_take_list) {
        return Obstacle::salvage_stops_early;
    }
    const bool memo = list.memo_fields;
    if (memo && facts.memo.format == MemoFormat::fpt) {
        return Obstacle::fpt_memo;
    }
    if (memo) {
        const bool iv = facts.memo.format == MemoFormat::dbt_iv ||
                        (facts.memo.format == MemoFormat::none && memo_format_for_version(version) == MemoFormat::dbt_iv);
        rescue.type_char = iv ? '4' : '3';
    } else {
        rescue.type_char = list.fields > III_MAX_FIELDS ? '4' : '3';
    }
    // A version byte that survived must come back as it was; one that is lost
    // or says no memo where there are memo fields is what tabglean writes.
    const std::uint8_t written = salvage_version(TableLayout::III_IV, rescue.type_char, memo);
    const bool keeps_version = intro_is_lost(facts, verdict) || version == written ||
                               (memo && memo_format_for_version(version) == MemoFormat::none);
    return keeps_version ? Obstacle::none : Obstacle::version;
}

// The header agrees with itself: only the count, or a cut.
RescueChoice choose_count_rescue(const TableFacts& facts, const Verdict& verdict, RescueChoice rescue)
{
    const RecordWalk& walk = facts.placement.walk;
    const bool count_off = has_damage(verdict, Damage::count_off);
    if (count_off && walk.records_behind_marker && facts.intro.record_count > static_cast<std::uint64_t>(walk.records)) {
        rescue.obstacle = Obstacle::marker_amid_records;
        return rescue;
    }
    if (count_off || has_damage(verdict, Damage::partial_record)) {
        rescue.route = Route::count;
        set_count(rescue, walk, facts.intro.header_size, facts.intro.record_size, facts.file_size);
        return rescue;
    }
    rescue.obstacle = rescue.memo_file_missing ? Obstacle::memo_file_missing : Obstacle::none;
    return rescue;
}

// Where the records line up for certain: the count alone, a salvage, or a
// sound table where tabglean cannot rebuild the header.
RescueChoice choose_header_rescue(const TableFacts& facts, const Verdict& verdict, RescueChoice rescue)
{
    const bool intro_off = has_damage(verdict, Damage::unknown_version) || has_damage(verdict, Damage::header_size_off) ||
                           has_damage(verdict, Damage::record_size_off) || has_damage(verdict, Damage::memo_version);
    if (!intro_off) {
        return choose_count_rescue(facts, verdict, rescue);
    }
    const RecordWalk& walk = facts.placement.walk;
    rescue.obstacle = plan_salvage_type(facts, verdict, rescue);
    if (rescue.obstacle != Obstacle::none) {
        // A sound table of the same structure has the sizes the records lie by.
        rescue.route = Route::sound_table;
        set_count(rescue, walk, walk.header_size, walk.record_size, facts.file_size);
        return rescue;
    }
    rescue.route = Route::salvage;
    rescue.guess = facts.salvage.guess_takes_list;
    rescue.fields = facts.list.fields;
    const std::uint32_t header_size = facts.intro.layout == TableLayout::II ? II_HEADER_SIZE : facts.list.end;
    set_count(rescue, walk, header_size, facts.salvage.record_size, facts.file_size);
    return rescue;
}

RescueChoice route_for(const TableFacts& facts, const Verdict& verdict)
{
    RescueChoice rescue;
    rescue.memo_file_missing = has_damage(verdict, Damage::memo_file_missing);
    const DescriptorList& list = facts.list;
    const RecordPlacement& placement = facts.placement;
    if (has_damage(verdict, Damage::ends_in_header) && list.whole) {
        rescue.obstacle = Obstacle::ends_in_header;
        return rescue;
    }
    if (!list.whole) {
        rescue.route = Route::sound_table;
        rescue.obstacle = Obstacle::descriptors_gone;
        return rescue;
    }
    if (!placement.found) {
        const bool stated_agree = sizes_agree(list, facts.intro.header_size, facts.intro.record_size);
        if (stated_agree && placement.walked && placement.walk.odd > 0) {
            rescue.obstacle = Obstacle::damaged_records;
            return rescue;
        }
        rescue.route = Route::sound_table;
        rescue.obstacle = Obstacle::lines_up_nowhere;
        return rescue;
    }
    if (!placement.certain) {
        rescue.route = Route::sound_table;
        rescue.obstacle = Obstacle::lines_up_unsure;
        return rescue;
    }
    return choose_header_rescue(facts, verdict, rescue);
}

}  // namespace

RescueChoice choose_rescue(const TableFacts& facts, const Verdict& verdict)
{
    RescueChoice rescue = route_for(facts, verdict);
    const bool from_evidence =
        rescue.route == Route::count || rescue.route == Route::salvage ||
        (rescue.route == Route::sound_table && rescue.obstacle != Obstacle::descriptors_gone &&
         rescue.obstacle != Obstacle::lines_up_nowhere && rescue.obstacle != Obstacle::lines_up_unsure);
    rescue.one_step = from_evidence && !rescue.memo_file_missing &&
                      !version_cannot_be_told(facts, intro_is_lost(facts, verdict));
    return rescue;
}

}  // namespace tabkit
