/*
 * Turns the facts read from a table into a verdict. A row of finders goes over the same facts,
 * each appending damages, notes or code page warnings; none reads what another found, so their
 * order sets just the order of the findings. The choice of a rescue does read them, through
 * has_damage, and so has to wait until the last finder is done. Record and field indexes count
 * from 0 in the facts and from 1 in the findings.
 */
#include "verdict.h"

#include <algorithm>

#include "companion_read.h"
#include "table_kinds.h"
#include "version_choice.h"

namespace tabkit {

namespace {

// The reference points into the vector and dies when the next finding is added: set c, d, file or
// field through it at once.
DamageFinding& add(Verdict& verdict, Damage kind, std::int64_t a = 0, std::int64_t b = 0)
{
    verdict.damages.push_back({kind, a, b});
    return verdict.damages.back();
}

void add(Verdict& verdict, Note kind, std::int64_t a = 0, std::int64_t b = 0)
{
    verdict.notes.push_back({kind, a, b});
}

void find_descriptor_damage(const TableFacts& facts, Verdict& verdict)
{
    const DescriptorList& list = facts.list;
    if (list.terminator_lost) {
        // The list's end lies one past its terminator, so an end of 97 names byte 96.
        add(verdict, Damage::terminator_lost, list.end - 1, list.lost_terminator_byte);
    }
    if (list.damaged_slot >= 0) {
        const RecordField& field = facts.fields[static_cast<std::size_t>(list.damaged_slot)];
        // The type goes through unsigned char because a damaged byte may be above 127: 0xE9 is to
        // be told as 233, not as -23 where char is signed.
        DamageFinding& finding =
            add(verdict, Damage::slot_damaged, list.damaged_slot + 1, static_cast<unsigned char>(field.type));
        finding.c = field.name.empty() ? 0 : static_cast<unsigned char>(field.name[0]);
        finding.field = field.name;
    }
    for (const FieldProblem& problem : facts.field_problems) {
        const RecordField& field = facts.fields[problem.field];
        const auto number = static_cast<std::int64_t>(problem.field + 1);
        const auto type = static_cast<unsigned char>(field.type);
        // Starts as a name finding with the field's number and type; each case sets its own kind.
        // What b, c and d hold depends on that kind: flags and displacement put their own value
        // over the type in b. A new FieldFault without a case here would be told as a bad name.
        DamageFinding finding{Damage::field_name, number, type};
        switch (problem.fault) {
        case FieldFault::type_not_in_version:
            finding.kind = Damage::type_not_in_version;
            finding.c = facts.intro.version;
            break;
        case FieldFault::type_length:
            finding.kind = Damage::type_length;
            finding.c = field.length;
            finding.d = problem.expected;
            break;
        case FieldFault::name_bytes: finding.kind = Damage::field_name; break;
        case FieldFault::decimals:
            finding.kind = Damage::field_decimals;
            finding.c = field.decimals;
            finding.d = field.length;
            break;
        case FieldFault::flags:
            finding.kind = Damage::field_flags;
            finding.b = field.flags;
            break;
        case FieldFault::displacement:
            finding.kind = Damage::field_offset;
            finding.b = problem.value;
            finding.c = problem.expected;
            break;
        }
        finding.field = field.name;
        verdict.damages.push_back(finding);
    }
}

// Departures from the documented layout that no evidence shows wrong.
void find_writers_habits(const TableFacts& facts, Verdict& verdict)
{
    // These go to the notes, which has_damage does not search, so no rescue is chosen because of
    // them. A length habit carries the length found and the one expected; any other habit carries
    // the version byte instead.
    for (const FieldProblem& habit : facts.field_habits) {
        const RecordField& field = facts.fields[habit.field];
        NoteFinding note{Note::field_type, static_cast<std::int64_t>(habit.field + 1),
                         static_cast<unsigned char>(field.type)};
        note.field = field.name;
        if (habit.fault == FieldFault::type_length) {
            note.kind = Note::field_type_length;
            note.c = field.length;
            note.d = habit.expected;
        } else {
            note.c = facts.intro.version;
        }
        verdict.notes.push_back(note);
    }
    const OddValues& odd = facts.odd_values;
    // Values are told as odd only where the records were placed; without that, nothing shows they
    // were read from the right bytes.
    if (odd.count > 0 && facts.placement.found) {
        NoteFinding note{Note::odd_values, odd.count};
        note.values = odd.first;
        verdict.notes.push_back(note);
    }
}

void find_header_damage(const TableFacts& facts, Verdict& verdict)
{
    const IntroFields& intro = facts.intro;
    const DescriptorList& list = facts.list;
    if (!is_known_version(intro.version)) {
        add(verdict, Damage::unknown_version, intro.version);
    } else if (facts.version_names_other_layout) {
        add(verdict, Damage::version_other_layout, intro.version);
    }
    // Three exclusive cases: the start of the list is lost but its remains were placed, the list
    // is broken with no such find, or it is whole. Single descriptors are judged only in a whole
    // list.
    if (!list.whole && facts.lost_start.found) {
        const LostStart& lost = facts.lost_start;
        DamageFinding& finding = add(verdict, Damage::descriptors_lost, lost.lost, lost.lost_bytes);
        finding.c = static_cast<std::int64_t>(lost.surviving.size());
        finding.d = lost.record_size;
    } else if (!list.whole) {
        add(verdict, intro.layout == TableLayout::II ? Damage::ii_slot_unlike : Damage::no_terminator);
    } else {
        find_descriptor_damage(facts, verdict);
    }
    // Added whatever the list was like; find_record_damage then stops at the same test, so no
    // record findings join it.
    if (ends_in_header(facts)) {
        add(verdict, Damage::ends_in_header, header_end(facts));
    }
}

void find_tail_findings(const RecordPlacement& placement, std::int64_t stated_count, Verdict& verdict)
{
    const RecordWalk& walk = placement.walk;
    // The second number is how many records follow the flagged one: with 10 records and index 3,
    // record 4 is named and 6 lie behind it.
    if (placement.marker_flag_record >= 0) {
        add(verdict, Damage::marker_flag, placement.marker_flag_record + 1,
            walk.records - placement.marker_flag_record - 1);
    }
    switch (walk.tail) {
    case RecordTail::nothing: add(verdict, Note::no_marker); break;
    case RecordTail::partial:
        // Bytes inside the records explain the leftover: no partial record.
        if (placement.finer_period != 0) {
            add(verdict, Damage::finer_period, placement.finer_period, walk.partial_size);
        } else if (placement.leftover_ends_in_marker) {
            add(verdict, Damage::leftover_ends_in_marker, walk.partial_size);
        } else if (placement.out_of_step_bytes == 0) {
            add(verdict, Damage::partial_record, walk.partial_size);
        }
        break;
    case RecordTail::marker:
        if (placement.marker_flag_record >= 0) {
            break;  // the records end where the count says: said apart
        }
        // Sound records behind the marker and a count that does not end the
        // records at it: nothing tells whether the marker is the end.
        if (placement.marker_amid_records && stated_count != walk.records) {
            // With 5 records before the marker and a stated count of 8, the finding names record
            // 6. A stated count of 5 confirms the marker, and what follows it is at most a note.
            add(verdict, Damage::marker_amid_records, walk.records + 1);
        } else if (walk.behind_marker > 0) {
            add(verdict, Note::bytes_behind_marker, walk.behind_marker);
        }
        break;
    }
}

// Tells why no place was found for the records. Odd flags are told besides the one reason picked
// from the chain below. Each path adds at least one damage: where no branch of the chain applies,
// there were odd flags, and they have been added.
void find_unplaced_damage(const TableFacts& facts, Verdict& verdict)
{
    const RecordPlacement& placement = facts.placement;
    const DescriptorList& list = facts.list;
    if (placement.walked && placement.walk.odd > 0) {
        add(verdict, Damage::odd_flags, placement.walk.odd, placement.walk.first_odd + 1);
    }
    // The test for an empty list has to come before front(), which is undefined on an empty
    // vector.
    const bool stated_lines_up = placement.walked && !placement.tried.empty() && lines_up(placement.tried.front().walk);
    if (facts.values_out_of_step_record >= 0) {
        add(verdict, Damage::values_out_of_step, facts.values_out_of_step_record + 1);
    } else if (stated_lines_up && !values_agree(placement.tried.front().values)) {
        const ValueScore& values = placement.tried.front().values;
        add(verdict, Damage::values_fail, parse_percent(values), values.checked);
    } else if (list.whole && !sizes_agree(list, facts.intro.header_size, facts.intro.record_size)) {
        add(verdict, Damage::lines_up_nowhere);
    } else if (!list.whole && facts.intro.record_size == 0) {
        add(verdict, Damage::record_size_zero);
    } else if (!placement.walked || placement.walk.odd == 0) {
        // Flags that line up, yet show nothing: no sizes are proven.
        add(verdict, list.whole ? Damage::lines_up_nowhere : Damage::lines_up_unsure);
    }
}

void find_record_damage(const TableFacts& facts, Verdict& verdict)
{
    const IntroFields& intro = facts.intro;
    const DescriptorList& list = facts.list;
    const RecordPlacement& placement = facts.placement;
    if (ends_in_header(facts) || facts.lost_start.found) {
        return;  // a lost start: the records' own period placed them
    }
    if (!placement.found) {
        find_unplaced_damage(facts, verdict);
        return;
    }
    const RecordWalk& walk = placement.walk;
    // From here the walk is the measure: its sizes and count come from where the records lie, and
    // each header value that differs is a finding of its own, the stated value first.
    if (walk.header_size != intro.header_size) {
        add(verdict, Damage::header_size_off, intro.header_size, walk.header_size);
    }
    if (walk.record_size != intro.record_size) {
        add(verdict, Damage::record_size_off, intro.record_size, walk.record_size);
    }
    // The list gives two possible record sizes, and the records may lie by either; only a size
    // that matches neither puts the field lengths in doubt.
    if (list.whole && walk.record_size != list.record_size && walk.record_size != list.record_size_wide) {
        add(verdict, Damage::field_lengths_off, walk.record_size, list.record_size);
    }
    // One doubt is told at most, the strongest first. A leftover ending in a marker or a finer
    // period is left out of the unsure case, because find_tail_findings names it more exactly.
    if (placement.ambiguous) {
        DamageFinding& f = add(verdict, Damage::ambiguous, walk.header_size, walk.record_size);
        f.c = placement.rival.walk.header_size;
        f.d = placement.rival.walk.record_size;
    } else if (placement.out_of_step_bytes != 0) {
        add(verdict, Damage::out_of_step, placement.out_of_step_bytes, placement.out_of_step_record + 1);
    } else if (!placement.certain && !placement.leftover_ends_in_marker && placement.finer_period == 0) {
        add(verdict, Damage::lines_up_unsure);
    }
    if (intro.layout == TableLayout::III_IV && placement.start == RecordStart::gap && walk.header_size > list.end) {
        // With the list ending at 97 and the records starting at 128, the note tells 31 bytes.
        add(verdict, Note::gap_behind_terminator, walk.header_size - list.end);
    }
    if (static_cast<std::int64_t>(intro.record_count) != walk.records) {
        add(verdict, Damage::count_off, intro.record_count, walk.records);
    }
    find_tail_findings(placement, intro.record_count, verdict);
}

void find_memo_damage(const TableFacts& facts, Verdict& verdict)
{
    const std::uint8_t version = facts.intro.version;
    // Reached only without memo fields and without a memo file, so the version byte is the one
    // thing that speaks of memos.
    if (facts.list.whole && !facts.list.memo_fields && facts.memo.format == MemoFormat::none &&
        is_known_version(version) && !version_fits(facts, version)) {
        // Software that goes by the version byte looks for a .DBT that is not there.
        const MemoFormat declared = memo_format_for_version(version);
        if (declared == MemoFormat::dbt_iii || declared == MemoFormat::dbt_iv) {
            add(verdict, Damage::memo_bit_unused, version);
        }
    }
    if (!facts.list.whole || !facts.list.memo_fields) {
        return;
    }
    // Independent of the next test: a table with memo fields, a version without memos and no memo
    // file gets both findings.
    if (is_known_version(version) && memo_format_for_version(version) == MemoFormat::none) {
        add(verdict, Damage::memo_version, version);
    }
    if (facts.memo.format == MemoFormat::none) {
        add(verdict, Damage::memo_file_missing).file = expected_memo_name(facts.companions.table_name, version);
    }
}

// Readers refuse a code page they do not know; a lost intro's byte is judged with it.
void find_language_driver_damage(const TableFacts& facts, Verdict& verdict)
{
    const std::uint8_t driver = facts.intro_bytes[III_IV_LANGUAGE_DRIVER_BYTE];
    // Only the III/IV layout has this byte; in a II table the same offset falls within a field
    // descriptor.
    if (facts.intro.layout == TableLayout::III_IV && !known_language_driver(driver) &&
        !intro_is_lost(facts)) {
        add(verdict, Damage::language_driver, driver);
    }
}

// A page named that the text contradicts; a lost intro's byte 29 is noise, judged with it.
void find_code_page_warnings(const TableFacts& facts, Verdict& verdict)
{
    const ToldCodePage& told = facts.told_page;
    if (told.pages.empty()) {
        return;
    }
    // The two warnings are independent and may both be given. The leading flag tells them apart:
    // false for the header's byte, true for the code page file, which a lost intro does not touch.
    if (facts.driver_contradicted && !intro_is_lost(facts)) {
        verdict.code_page_warnings.push_back({false, driver_code_page(facts), told.pages.front(), told.letters});
    }
    if (facts.code_page_file_contradicted) {
        verdict.code_page_warnings.push_back({true, code_page_file_page(facts), told.pages.front(), told.letters,
                                              facts.companions.code_page_file, facts.companions.code_page.text});
    }
}

}  // namespace

bool has_damage(const Verdict& verdict, Damage kind)
{
    return std::any_of(verdict.damages.begin(), verdict.damages.end(),
                       [&](const DamageFinding& f) { return f.kind == kind; });
}

Verdict judge_table(const TableFacts& facts)
{
    Verdict verdict;
    find_header_damage(facts, verdict);
    find_record_damage(facts, verdict);
    find_memo_damage(facts, verdict);
    find_language_driver_damage(facts, verdict);
    find_writers_habits(facts, verdict);
    find_companion_damage(facts, verdict);
    find_code_page_warnings(facts, verdict);
    // A sound table keeps the default rescue. Otherwise the order is fixed: choose_rescue replaces
    // the whole rescue, and choose_companion_rescue then adds to it and reads its route and cut to
    // decide whether index files go stale.
    if (!is_sound(verdict)) {
        verdict.rescue = choose_rescue(facts, verdict);
        choose_companion_rescue(facts, verdict);
    }
    return verdict;
}

}  // namespace tabkit
