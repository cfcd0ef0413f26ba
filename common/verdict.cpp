/*
 * Turns the facts read from a table into a verdict: a list of damages, a list of notes and, for a
 * table that is not sound, a plan for its rescue. judge_table looks at the header first, then the
 * records, then the memo side, and plans last. That order matters, because the record checks stop
 * on damage found in the header, and the planner works from the damages already listed as much as
 * from the facts. Sizes and counts come from the record walk, which is read for them only once a
 * placement was found.
 */
#include "verdict.h"

#include "table_kinds.h"

namespace tabkit {

namespace {

bool has(const Verdict& verdict, Damage kind)
{
    for (const DamageFinding& finding : verdict.damages) {
        if (finding.kind == kind) {
            return true;
        }
    }
    return false;
}

void add(Verdict& verdict, Damage kind, std::int64_t a = 0, std::int64_t b = 0)
{
    verdict.damages.push_back({kind, a, b});
}

void add(Verdict& verdict, Note kind, std::int64_t a = 0, std::int64_t b = 0)
{
    verdict.notes.push_back({kind, a, b});
}

bool stated_sizes_agree(const TableFacts& facts)
{
    return sizes_agree(facts.list, facts.intro.header_size, facts.intro.record_size);
}

void find_header_damage(const TableFacts& facts, Verdict& verdict)
{
    const IntroFields& intro = facts.intro;
    const DescriptorList& list = facts.list;
    if (!is_known_version(intro.version)) {
        add(verdict, Damage::unknown_version, intro.version);
    }
    if (!list.whole) {
        add(verdict, intro.layout == TableLayout::II ? Damage::ii_slot_unlike : Damage::no_terminator);
    }
    // Where the descriptor list is broken its end means nothing, so the stated header size stands
    // in for it.
    const std::int64_t header_end = list.whole ? list.end : intro.header_size;
    if (facts.file_size < header_end) {
        add(verdict, Damage::ends_in_header, header_end);
    }
}

void find_record_damage(const TableFacts& facts, Verdict& verdict)
{
    const IntroFields& intro = facts.intro;
    const DescriptorList& list = facts.list;
    const RecordPlacement& placement = facts.placement;
    // A file that ends inside its header has no records to place, so find_header_damage must have
    // run before this.
    if (has(verdict, Damage::ends_in_header)) {
        return;
    }
    if (!placement.found) {
        if (placement.walked && placement.walk.odd > 0) {
            // The finding carries the position raised by one, so a first_odd of 0 is reported as
            // 1.
            add(verdict, Damage::odd_flags, placement.walk.odd, placement.walk.first_odd + 1);
        }
        // When the stated sizes agree with the list, a failed placement is not blamed on them, and
        // the odd flags above are the finding.
        if (list.whole && !stated_sizes_agree(facts)) {
            add(verdict, Damage::lines_up_nowhere);
        } else if (!list.whole && intro.record_size == 0) {
            add(verdict, Damage::record_size_zero);
        }
        return;
    }
    const RecordWalk& walk = placement.walk;
    if (walk.header_size != intro.header_size) {
        add(verdict, Damage::header_size_off, intro.header_size, walk.header_size);
    }
    // A walk that contradicts the stated record size is damage. A walk that bears it out while the
    // descriptors add up to something else is only a note, so the table can still be sound.
    if (walk.record_size != intro.record_size) {
        add(verdict, Damage::record_size_off, intro.record_size, walk.record_size);
    } else if (list.whole && walk.record_size != list.record_size) {
        add(verdict, Note::record_size_own, walk.record_size, list.record_size);
    }
    if (!placement.certain) {
        add(verdict, Damage::lines_up_unsure);
    }
    // Extra header bytes of exactly BACKLINK_SIZE are an expected part of some tables and earn no
    // note; another surplus is noted with its length.
    if (list.whole && intro.layout == TableLayout::III_IV && walk.header_size > list.end &&
        walk.header_size != list.end + BACKLINK_SIZE) {
        add(verdict, Note::gap_behind_terminator, walk.header_size - list.end);
    }
    if (static_cast<std::int64_t>(intro.record_count) != walk.records) {
        add(verdict, Damage::count_off, intro.record_count, walk.records);
    }
    // Only a partial last record counts as damage. A missing end marker, or bytes behind it, is
    // noted and does not by itself call for a rescue.
    switch (walk.tail) {
    case RecordTail::nothing: add(verdict, Note::no_marker); break;
    case RecordTail::partial: add(verdict, Damage::partial_record, walk.partial_size); break;
    case RecordTail::marker:
        if (walk.behind_marker > 0) {
            add(verdict, Note::bytes_behind_marker, walk.behind_marker);
        }
        break;
    }
}

void find_memo_damage(const TableFacts& facts, Verdict& verdict)
{
    // Whether there are memo fields is known from the descriptors, so a broken list leaves nothing
    // to check here.
    if (!facts.list.whole || !facts.list.memo_fields) {
        return;
    }
    const std::uint8_t version = facts.intro.version;
    // An unknown version is left out because find_header_damage has reported it already.
    if (is_known_version(version) && memo_format_for_version(version) == MemoFormat::none) {
        add(verdict, Damage::memo_version, version);
    }
    if (facts.memo.format == MemoFormat::none) {
        add(verdict, Damage::memo_file_missing);
    }
}

// The count tabmend is to store, and whether its own estimate gives it.
void set_count(Rescue& rescue, const RecordWalk& walk, std::int64_t header_size, std::int64_t record_size,
               std::int64_t file_size)
{
    rescue.count = walk.records;
    // The division rounds down, so a short tail does not disturb the estimate: 1000 bytes with a
    // header of 97 and records of 30 give 903 / 30 = 30. A tail of a whole record's length or more
    // makes it differ from the walk. The record size must not be zero.
    rescue.count_by_estimate = (file_size - header_size) / record_size == walk.records;
    if (walk.tail == RecordTail::partial) {
        rescue.cut = true;
        // The file is to end where the last whole record does, which drops the partial one.
        rescue.cut_size = records_end(walk);
    }
}

// The version byte the table had, as far as the evidence tells, and why
// tabglean could not write it back, if so.
Obstacle plan_salvage_type(const TableFacts& facts, const Verdict& verdict, Rescue& rescue)
{
    const DescriptorList& list = facts.list;
    const std::uint8_t version = facts.intro.version;
    // Layout II needs no look at the header's end, since its header size is the constant
    // II_HEADER_SIZE; only stale slots and the record size can stand in the way.
    if (facts.intro.layout == TableLayout::II) {
        rescue.type_char = '2';
        if (list.stale_slots) {
            return Obstacle::stale_slots;
        }
    }
    if (facts.placement.walk.record_size != list.salvage_record_size) {
        return Obstacle::record_size;
    }
    if (facts.intro.layout == TableLayout::II) {
        return Obstacle::none;
    }
    // This has to come before the gap test, which would also catch such a header and give the less
    // exact obstacle.
    if (facts.placement.walk.header_size == list.end + BACKLINK_SIZE) {
        return Obstacle::backlink;
    }
    if (facts.placement.walk.header_size != list.end) {
        return Obstacle::gap;
    }
    const bool memo = list.memo_fields;
    if (memo && facts.memo.format == MemoFormat::fpt) {
        return Obstacle::fpt_memo;
    }
    if (memo) {
        // The memo file found decides the type; the version byte is asked only when there is no
        // memo file.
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
    // The surviving byte is handed on in the rescue, as salvage would replace it with another.
    if (!keeps_version) {
        rescue.version = version;
        return Obstacle::version;
    }
    return Obstacle::none;
}

// Rules out the hopeless cases first, and each later step leans on the earlier ones: past the
// certainty test the list is whole and the walk can be relied on for sizes and counts.
Rescue plan_rescue(const TableFacts& facts, const Verdict& verdict)
{
    Rescue rescue;
    rescue.memo_file_missing = has(verdict, Damage::memo_file_missing);
    const DescriptorList& list = facts.list;
    const RecordPlacement& placement = facts.placement;
    if (has(verdict, Damage::ends_in_header) && list.whole) {
        rescue.obstacle = Obstacle::ends_in_header;
        return rescue;
    }
    if (!list.whole) {
        rescue.route = Route::sound_table;
        rescue.obstacle = Obstacle::descriptors_gone;
        return rescue;
    }
    if (!placement.found) {
        // The sizes are right here and the record flags are not, so a header from a sound table
        // would not help.
        if (stated_sizes_agree(facts) && placement.walked && placement.walk.odd > 0) {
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
    const RecordWalk& walk = placement.walk;
    // These damages need more than a new count: the header itself has to be rebuilt or borrowed.
    const bool intro_off = has(verdict, Damage::unknown_version) || has(verdict, Damage::header_size_off) ||
                           has(verdict, Damage::record_size_off) || has(verdict, Damage::memo_version);
    if (!intro_off) {
        // With 100 records stated and a marker after 40 that has records behind it, storing 40
        // would give up the rest, so no count is planned.
        if (has(verdict, Damage::count_off) && walk.records_behind_marker &&
            facts.intro.record_count > static_cast<std::uint64_t>(walk.records)) {
            rescue.obstacle = Obstacle::marker_amid_records;
            return rescue;
        }
        // The stated sizes equal the walked ones here, or intro_off would be set, so they can
        // serve the estimate.
        if (has(verdict, Damage::count_off) || has(verdict, Damage::partial_record)) {
            rescue.route = Route::count;
            set_count(rescue, walk, facts.intro.header_size, facts.intro.record_size, facts.file_size);
            return rescue;
        }
        rescue.obstacle = rescue.memo_file_missing ? Obstacle::memo_file_missing : Obstacle::none;
        return rescue;
    }
    rescue.obstacle = plan_salvage_type(facts, verdict, rescue);
    if (rescue.obstacle != Obstacle::none) {
        // A sound table of the same structure has the sizes the records lie by.
        rescue.route = Route::sound_table;
        set_count(rescue, walk, walk.header_size, walk.record_size, facts.file_size);
        return rescue;
    }
    rescue.route = Route::salvage;
    rescue.guess = list.guess_takes_list;
    rescue.fields = list.fields;
    // The estimate must use the header that salvage writes, which for III and IV ends with the
    // descriptor list.
    const std::uint32_t header_size = facts.intro.layout == TableLayout::II ? II_HEADER_SIZE : list.end;
    set_count(rescue, walk, header_size, list.salvage_record_size, facts.file_size);
    return rescue;
}

}  // namespace

bool version_cannot_be_told(const TableFacts& facts, bool intro_lost)
{
    const bool backlink = facts.placement.found && facts.placement.walk.header_size == facts.list.end + BACKLINK_SIZE;
    return intro_lost && backlink && facts.list.memo_fields;
}

bool plausible_date(TableDate date)
{
    return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31;
}

// One sign is enough: an unknown version, an impossible date, or both sizes off. A single wrong
// size does not count as loss. The verdict must already hold the record findings.
bool intro_is_lost(const TableFacts& facts, const Verdict& verdict)
{
    return !is_known_version(facts.intro.version) || !plausible_date(facts.intro.date) ||
           (has(verdict, Damage::header_size_off) && has(verdict, Damage::record_size_off));
}

Verdict judge_table(const TableFacts& facts)
{
    Verdict verdict;
    find_header_damage(facts, verdict);
    find_record_damage(facts, verdict);
    find_memo_damage(facts, verdict);
    if (!is_sound(verdict)) {
        verdict.rescue = plan_rescue(facts, verdict);
        const Rescue& rescue = verdict.rescue;
        // A sound table as the route still rests on evidence, unless the descriptors are gone or
        // the records' place is unknown or unsure.
        const bool from_evidence =
            rescue.route == Route::count || rescue.route == Route::salvage ||
            (rescue.route == Route::sound_table && rescue.obstacle != Obstacle::descriptors_gone &&
             rescue.obstacle != Obstacle::lines_up_nowhere && rescue.obstacle != Obstacle::lines_up_unsure);
        verdict.rescue.one_step = from_evidence && !rescue.memo_file_missing &&
                                  !version_cannot_be_told(facts, intro_is_lost(facts, verdict));
    }
    return verdict;
}

}  // namespace tabkit
