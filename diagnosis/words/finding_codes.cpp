/*
 * Gives the enumerators of a verdict their words in the machine-read report, one switch for each
 * enumeration. The functions share no state and do not call each other; what they return are
 * string literals, which live as long as the program, so a caller may keep the pointer and must
 * not free it. A word is unique within its own function alone, so a report has to keep the kinds
 * of word apart. None of the switches has a default, and the return behind each serves a value
 * that is no enumerator.
 */
#include "finding_codes.h"

namespace tabkit {

// Each word is the kind's own name: once a script may act on it, it stays.

const char* damage_code(Damage kind)
{
    // The order of the cases carries no meaning. A kind added here also needs its sentence in
    // warning_line, which switches over the same enumeration for the text that people read.
    switch (kind) {
    case Damage::unknown_version: return "unknown_version";
    case Damage::version_other_layout: return "version_other_layout";
    case Damage::no_terminator: return "no_terminator";
    case Damage::ii_slot_unlike: return "ii_slot_unlike";
    case Damage::terminator_lost: return "terminator_lost";
    case Damage::slot_damaged: return "slot_damaged";
    case Damage::field_name: return "field_name";
    case Damage::type_not_in_version: return "type_not_in_version";
    case Damage::type_length: return "type_length";
    case Damage::field_decimals: return "field_decimals";
    case Damage::field_flags: return "field_flags";
    case Damage::field_offset: return "field_offset";
    case Damage::ends_in_header: return "ends_in_header";
    case Damage::record_size_zero: return "record_size_zero";
    case Damage::header_size_off: return "header_size_off";
    case Damage::record_size_off: return "record_size_off";
    case Damage::field_lengths_off: return "field_lengths_off";
    case Damage::lines_up_nowhere: return "lines_up_nowhere";
    case Damage::lines_up_unsure: return "lines_up_unsure";
    case Damage::ambiguous: return "ambiguous";
    case Damage::values_fail: return "values_fail";
    case Damage::out_of_step: return "out_of_step";
    case Damage::values_out_of_step: return "values_out_of_step";
    case Damage::count_off: return "count_off";
    case Damage::partial_record: return "partial_record";
    case Damage::leftover_ends_in_marker: return "leftover_ends_in_marker";
    case Damage::finer_period: return "finer_period";
    case Damage::odd_flags: return "odd_flags";
    case Damage::marker_amid_records: return "marker_amid_records";
    case Damage::marker_flag: return "marker_flag";
    case Damage::memo_version: return "memo_version";
    case Damage::memo_bit_unused: return "memo_bit_unused";
    case Damage::memo_file_missing: return "memo_file_missing";
    case Damage::language_driver: return "language_driver";
    case Damage::memo_kind: return "memo_kind";
    case Damage::memo_unreadable: return "memo_unreadable";
    case Damage::memo_header_cut: return "memo_header_cut";
    case Damage::memo_block_size: return "memo_block_size";
    case Damage::memo_next_free: return "memo_next_free";
    case Damage::memo_next_free_past_end: return "memo_next_free_past_end";
    case Damage::memo_pointer: return "memo_pointer";
    case Damage::memo_pointers_more: return "memo_pointers_more";
    case Damage::index_missing: return "index_missing";
    case Damage::shapes_lost: return "shapes_lost";
    case Damage::descriptors_lost: return "descriptors_lost";
    }
    // Reached just by a number cast to the type without being one of its enumerators; the empty
    // string keeps the caller from handling a null pointer.
    return "";
}

const char* note_code(Note kind)
{
    // Two notes have a warning as counterpart under another word: field_type beside
    // type_not_in_version, and field_type_length beside type_length. A script that looks for odd
    // types has to know both.
    switch (kind) {
    case Note::no_marker: return "no_marker";
    case Note::bytes_behind_marker: return "bytes_behind_marker";
    case Note::gap_behind_terminator: return "gap_behind_terminator";
    case Note::shapes_more: return "shapes_more";
    case Note::field_type: return "field_type";
    case Note::field_type_length: return "field_type_length";
    case Note::odd_values: return "odd_values";
    }
    return "";
}

const char* route_code(Route route)
{
    // "none" is an answer in its own right, that no route applies, and differs from the empty
    // string below, which stands for no known route at all.
    switch (route) {
    case Route::none: return "none";
    case Route::count: return "count";
    case Route::salvage: return "salvage";
    case Route::sound_table: return "sound_table";
    }
    return "";
}

const char* obstacle_code(Obstacle obstacle)
{
    // Many of these words are damage words too, such as "ends_in_header", "ambiguous" and
    // "descriptors_lost", yet here they say why a rescue is held back. Others differ slightly and
    // must not be mixed up: "marker_flag_undecided" here, "marker_flag" among the damages.
    switch (obstacle) {
    case Obstacle::none: return "none";
    case Obstacle::descriptors_gone: return "descriptors_gone";
    case Obstacle::descriptors_lost: return "descriptors_lost";
    case Obstacle::list_lost: return "list_lost";
    case Obstacle::ends_in_header: return "ends_in_header";
    case Obstacle::damaged_records: return "damaged_records";
    case Obstacle::lines_up_nowhere: return "lines_up_nowhere";
    case Obstacle::lines_up_unsure: return "lines_up_unsure";
    case Obstacle::ambiguous: return "ambiguous";
    case Obstacle::values_fail: return "values_fail";
    case Obstacle::out_of_step: return "out_of_step";
    case Obstacle::marker_amid_records: return "marker_amid_records";
    case Obstacle::marker_flag_undecided: return "marker_flag_undecided";
    case Obstacle::descriptor_damaged: return "descriptor_damaged";
    case Obstacle::backlink: return "backlink";
    case Obstacle::gap: return "gap";
    case Obstacle::fpt_memo: return "fpt_memo";
    case Obstacle::version: return "version";
    case Obstacle::stale_slots: return "stale_slots";
    case Obstacle::record_size: return "record_size";
    case Obstacle::memo_file_missing: return "memo_file_missing";
    case Obstacle::memo_unreadable: return "memo_unreadable";
    case Obstacle::salvage_stops_early: return "salvage_stops_early";
    }
    return "";
}

const char* record_start_code(RecordStart start)
{
    // "backlink" and "gap" are obstacle words as well; here they tell what lies between the field
    // list and the first record.
    switch (start) {
    case RecordStart::unknown: return "unknown";
    case RecordStart::terminator: return "terminator";
    case RecordStart::backlink: return "backlink";
    case RecordStart::gap: return "gap";
    }
    return "";
}

const char* memo_format_code(MemoFormat format)
{
    // Finer than the companion file's code: a .dbt file is "dbt" there, but "dbt_iii" or "dbt_iv"
    // here, by its format.
    switch (format) {
    case MemoFormat::none: return "none";
    case MemoFormat::dbt_iii: return "dbt_iii";
    case MemoFormat::dbt_iv: return "dbt_iv";
    case MemoFormat::fpt: return "fpt";
    }
    return "";
}

}  // namespace tabkit
