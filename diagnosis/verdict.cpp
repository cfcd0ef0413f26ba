/*
 * Turns the facts of a table into damages and notes, and picks a rescue when there is any damage.
 * judge_table runs the header, record and memo checks in that order on one verdict: the record
 * checks look up what the header checks added, and the choice of a rescue looks up the damages of
 * all three. Notes alone leave the table sound. The facts are only read.
 */
#include "verdict.h"

#include "table_kinds.h"

namespace tabkit {

namespace {

void add(Verdict& verdict, Damage kind, std::int64_t a = 0, std::int64_t b = 0)
{
    verdict.damages.push_back({kind, a, b});
}

void add(Verdict& verdict, Note kind, std::int64_t a = 0, std::int64_t b = 0)
{
    verdict.notes.push_back({kind, a, b});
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
    // A whole list shows where the header ends, whatever size the intro states; the stated size
    // serves only without one. A file exactly that long passes, as a header without records.
    const std::int64_t header_end = list.whole ? list.end : intro.header_size;
    if (facts.file_size < header_end) {
        add(verdict, Damage::ends_in_header, header_end);
    }
}

void find_tail_findings(const RecordWalk& walk, Verdict& verdict)
{
    // Only a partial record counts as damage; a lacking marker, or bytes behind one, leave a table
    // sound.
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

void find_record_damage(const TableFacts& facts, Verdict& verdict)
{
    const IntroFields& intro = facts.intro;
    const DescriptorList& list = facts.list;
    const RecordPlacement& placement = facts.placement;
    if (has_damage(verdict, Damage::ends_in_header)) {
        return;
    }
    // Without a placement there are no sizes or count from the records to hold the stated ones
    // against, so the comparisons below are skipped.
    if (!placement.found) {
        if (placement.walked && placement.walk.odd > 0) {
            add(verdict, Damage::odd_flags, placement.walk.odd, placement.walk.first_odd + 1);
        }
        if (list.whole && !sizes_agree(list, intro.header_size, intro.record_size)) {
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
    if (walk.record_size != intro.record_size) {
        add(verdict, Damage::record_size_off, intro.record_size, walk.record_size);
    } else if (list.whole && walk.record_size != list.record_size) {
        // Records as long as stated but not 1 + the field lengths, say 101 against 100, are only a
        // note: the intro is right about them.
        add(verdict, Note::record_size_own, walk.record_size, list.record_size);
    }
    if (!placement.certain) {
        add(verdict, Damage::lines_up_unsure);
    }
    if (intro.layout == TableLayout::III_IV && placement.start == RecordStart::gap && walk.header_size > list.end) {
        add(verdict, Note::gap_behind_terminator, walk.header_size - list.end);
    }
    if (static_cast<std::int64_t>(intro.record_count) != walk.records) {
        add(verdict, Damage::count_off, intro.record_count, walk.records);
    }
    find_tail_findings(walk, verdict);
}

void find_memo_damage(const TableFacts& facts, Verdict& verdict)
{
    if (!facts.list.whole || !facts.list.memo_fields) {
        return;
    }
    const std::uint8_t version = facts.intro.version;
    // An unknown version is already a damage of its own, so only a known one is held against the
    // memo fields.
    if (is_known_version(version) && memo_format_for_version(version) == MemoFormat::none) {
        add(verdict, Damage::memo_version, version);
    }
    if (facts.memo.format == MemoFormat::none) {
        add(verdict, Damage::memo_file_missing);
    }
}

}  // namespace

bool has_damage(const Verdict& verdict, Damage kind)
{
    for (const DamageFinding& finding : verdict.damages) {
        if (finding.kind == kind) {
            return true;
        }
    }
    return false;
}

bool version_cannot_be_told(const TableFacts& facts, bool intro_lost)
{
    return intro_lost && behind_backlink(facts) && facts.list.memo_fields;
}

bool plausible_date(TableDate date)
{
    // Days are not matched to months, so 31 February passes; a zeroed date does not.
    return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31;
}

bool intro_is_lost(const TableFacts& facts, const Verdict& verdict)
{
    // One size that is off does not condemn the intro, both together do. This part counts only
    // once find_record_damage has filled the verdict.
    return !is_known_version(facts.intro.version) || !plausible_date(facts.intro.date) ||
           (has_damage(verdict, Damage::header_size_off) && has_damage(verdict, Damage::record_size_off));
}

Verdict judge_table(const TableFacts& facts)
{
    Verdict verdict;
    find_header_damage(facts, verdict);
    find_record_damage(facts, verdict);
    find_memo_damage(facts, verdict);
    if (!is_sound(verdict)) {
        verdict.rescue = choose_rescue(facts, verdict);
    }
    return verdict;
}

}  // namespace tabkit
