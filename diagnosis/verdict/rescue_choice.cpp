// The rescue that fits the damage judge_table found.
#include "salvage_rules.h"
#include "table_kinds.h"
#include "verdict.h"
#include "version_choice.h"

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
Obstacle plan_salvage_type(const TableFacts& facts, RescueChoice& rescue)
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
    // or damaged is what tabglean writes where it is what the evidence calls for.
    const std::uint8_t written = salvage_version(TableLayout::III_IV, rescue.type_char, memo);
    const VersionChoice wanted = choose_version(facts, intro_is_lost(facts));
    const bool keeps_version = intro_is_lost(facts) || (wanted.known && wanted.version == written) ||
                               (memo && memo_format_for_version(version) == MemoFormat::none);
    return keeps_version ? Obstacle::none : Obstacle::version;
}

// The header agrees with itself: only the count, or a cut.
RescueChoice choose_count_rescue(const TableFacts& facts, const Verdict& verdict, RescueChoice rescue)
{
    const RecordWalk& walk = facts.placement.walk;
    if (has_damage(verdict, Damage::marker_amid_records)) {
        rescue.obstacle = Obstacle::marker_amid_records;
        return rescue;
    }
    if (has_damage(verdict, Damage::count_off) || has_damage(verdict, Damage::partial_record)) {
        rescue.route = Route::count;
        set_count(rescue, walk, facts.intro.header_size, facts.intro.record_size, facts.file_size);
        rescue.count_right = !has_damage(verdict, Damage::count_off);
        return rescue;
    }
    // The header is sound; one record byte is not, and only tabrescue sets it:
    // a blank, where no record of the table is deleted.
    if (has_damage(verdict, Damage::marker_flag)) {
        if (walk.deleted > 0) {
            rescue.obstacle = Obstacle::marker_flag_undecided;
            return rescue;
        }
        rescue.marker_flag_mend = true;
    }
    rescue.obstacle = rescue.memo_file_missing                       ? Obstacle::memo_file_missing
                      : has_damage(verdict, Damage::memo_unreadable) ? Obstacle::memo_unreadable
                                                                     : Obstacle::none;
    return rescue;
}

bool intro_damaged(const Verdict& verdict)
{
    for (const Damage kind : {Damage::unknown_version, Damage::version_other_layout, Damage::header_size_off,
                              Damage::record_size_off, Damage::memo_version, Damage::memo_bit_unused, Damage::terminator_lost,
                              Damage::language_driver}) {
        if (has_damage(verdict, kind)) {
            return true;
        }
    }
    return false;
}

// Where the records line up for certain: the count alone, a salvage, or a
// sound table where tabglean cannot rebuild the header.
RescueChoice choose_header_rescue(const TableFacts& facts, const Verdict& verdict, RescueChoice rescue)
{
    if (!intro_damaged(verdict)) {
        return choose_count_rescue(facts, verdict, rescue);
    }
    const RecordWalk& walk = facts.placement.walk;
    rescue.obstacle = plan_salvage_type(facts, rescue);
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

// Damage in the descriptors that only a sound table's descriptors mend by
// hand; `restorable` where the evidence restores every byte of it in one step.
bool descriptor_damage(const TableFacts& facts, const Verdict& verdict, bool& restorable)
{
    const bool lengths_off = has_damage(verdict, Damage::field_lengths_off);
    const std::size_t damaged =
        facts.field_problems.size() + (facts.list.damaged_slot >= 0 ? 1U : 0U) + (lengths_off ? 1U : 0U);
    restorable = damaged > 0 && facts.field_repairs.size() == damaged;
    return damaged > 0;
}

RescueChoice route_for(const TableFacts& facts, const Verdict& verdict)
{
    RescueChoice rescue;
    rescue.memo_file_missing = has_damage(verdict, Damage::memo_file_missing);
    rescue.salvage_keeps_records = facts.stretches && facts.stretches->kept_records > 0;
    const DescriptorList& list = facts.list;
    const RecordPlacement& placement = facts.placement;
    const auto refuse = [&](Route route, Obstacle obstacle) {
        rescue.route = route;
        rescue.obstacle = obstacle;
        return rescue;
    };
    if (has_damage(verdict, Damage::ends_in_header) && list.whole) {
        return refuse(Route::none, Obstacle::ends_in_header);
    }
    if (!list.whole && facts.lost_start.found) {
        return refuse(Route::sound_table,
                      facts.lost_start.by_records ? Obstacle::list_lost : Obstacle::descriptors_lost);
    }
    if (!list.whole) {
        return refuse(Route::sound_table, Obstacle::descriptors_gone);
    }
    if (!placement.found) {
        if (has_damage(verdict, Damage::values_out_of_step)) {
            return refuse(Route::none, Obstacle::out_of_step);
        }
        if (has_damage(verdict, Damage::values_fail)) {
            return refuse(Route::sound_table, Obstacle::values_fail);
        }
        const bool stated_agree = sizes_agree(list, facts.intro.header_size, facts.intro.record_size);
        if (stated_agree && placement.walked && placement.walk.odd > 0) {
            return refuse(Route::none, Obstacle::damaged_records);
        }
        return refuse(Route::sound_table, Obstacle::lines_up_nowhere);
    }
    if (placement.ambiguous) {
        return refuse(Route::sound_table, Obstacle::ambiguous);
    }
    if (placement.out_of_step_bytes != 0) {
        return refuse(Route::none, Obstacle::out_of_step);
    }
    if (!placement.certain) {
        // A sound table's sizes end the records where the partial one begins.
        RescueChoice sound = refuse(Route::sound_table, Obstacle::lines_up_unsure);
        set_count(sound, placement.walk, placement.walk.header_size, placement.walk.record_size, facts.file_size);
        sound.count_by_estimate = true;
        return sound;
    }
    bool restorable = false;
    if (descriptor_damage(facts, verdict, restorable)) {
        RescueChoice sound = refuse(Route::sound_table, Obstacle::descriptor_damaged);
        set_count(sound, placement.walk, placement.walk.header_size, placement.walk.record_size, facts.file_size);
        return sound;
    }
    return choose_header_rescue(facts, verdict, rescue);
}

bool from_evidence(const RescueChoice& rescue)
{
    switch (rescue.obstacle) {
    case Obstacle::descriptors_gone:
    case Obstacle::descriptors_lost:
    case Obstacle::list_lost:
    case Obstacle::lines_up_nowhere:
    case Obstacle::lines_up_unsure:
    case Obstacle::ambiguous:
    case Obstacle::values_fail:
    case Obstacle::out_of_step:
    case Obstacle::ends_in_header:
    case Obstacle::damaged_records:
    case Obstacle::marker_amid_records:
    case Obstacle::marker_flag_undecided:
    case Obstacle::descriptor_damaged: return false;
    default: return rescue.route != Route::none;
    }
}

}  // namespace

RescueChoice choose_rescue(const TableFacts& facts, const Verdict& verdict)
{
    RescueChoice rescue = route_for(facts, verdict);
    rescue.intro_lost = intro_is_lost(facts);
    bool restorable = false;
    const bool descriptors_restored =
        rescue.obstacle == Obstacle::descriptor_damaged && descriptor_damage(facts, verdict, restorable) && restorable;
    const bool version_told = !intro_damaged(verdict) || choose_version(facts, intro_is_lost(facts)).known;
    const bool alone = (from_evidence(rescue) || descriptors_restored) && version_told;
    rescue.one_step = (alone || rescue.marker_flag_mend) && !rescue.memo_file_missing;
    // A lost intro's version byte comes from the evidence, which tells a memo
    // file's kind only by the file itself.
    const std::uint8_t version = facts.intro.version;
    const bool memo_kind_told = !rescue.intro_lost && is_known_version(version) &&
                                memo_format_for_version(version) != MemoFormat::none;
    rescue.new_memo_alone = rescue.memo_file_missing && memo_kind_told &&
                            (alone || (rescue.route == Route::none && rescue.obstacle == Obstacle::memo_file_missing));
    return rescue;
}

}  // namespace tabkit
