/*
 * Works out how to write lost field descriptors anew, as byte changes over the start of the table.
 * plan_rebuild takes the fields guessed from the record values, lets tell_memo_field retype one of
 * them as a memo field, then has plan_changes lay out the intro and slots twice: first with a
 * provisional version byte, so that the planned table can be read and its version chosen, then
 * with the version chosen. The RebuildPlan is filled along the way, and its sure flag is set only
 * at the very end. print_rebuilt_fields shows the guesses the plan holds.
 */
#include "rebuild_plan.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string_view>

#include "file_pair.h"
#include "finding_report.h"
#include "fitted_lines.h"
#include "memo_check.h"
#include "memo_file.h"
#include "record_decoding.h"
#include "record_text.h"
#include "record_walk.h"
#include "rescue_plan.h"
#include "salvage_rules.h"
#include "table_kinds.h"
#include "table_source.h"
#include "value_check.h"
#include "verdict.h"
#include "version_choice.h"

namespace tabkit {

namespace {

// The size of one descriptor slot and of the intro before them, so the slot of field k, counted
// from 0, starts at SLOT + k * SLOT.
constexpr std::size_t SLOT = 32;

ByteBlock slot_bytes(const RecordField& field, bool displacements)
{
    ByteBlock slot(SLOT, 0);
    // Ten characters at most: byte 10 stays zero and ends even the longest name.
    for (std::size_t k = 0; k < field.name.size() && k < 10; ++k) {
        slot[k] = static_cast<std::uint8_t>(field.name[k]);
    }
    slot[11] = static_cast<std::uint8_t>(field.type);
    if (displacements) {
        // Low byte first: an offset of 300 (0x012C) is stored as 0x2C, 0x01. Bytes 14 and 15 stay
        // zero.
        slot[12] = static_cast<std::uint8_t>(field.offset & 0xFF);
        slot[13] = static_cast<std::uint8_t>(field.offset >> 8);
    }
    slot[16] = static_cast<std::uint8_t>(field.length);
    slot[17] = field.decimals;
    return slot;
}

// Type, length and, only where there are any, decimals: "N 8.2" for a length of 8 with 2 decimals,
// "C 20" for one without.
std::string type_words(const RecordField& field)
{
    std::string words(1, field.type);
    words.append(" ").append(std::to_string(field.length));
    if (field.decimals > 0) {
        words.append(".").append(std::to_string(field.decimals));
    }
    return words;
}

ByteBlock intro_bytes(const LostStart& lost, std::uint8_t version)
{
    HeaderIntro intro{};
    build_intro(TableLayout::III_IV, rescue_date(), static_cast<std::uint16_t>(lost.header_size),
                static_cast<std::uint16_t>(lost.record_size), intro);
    // build_intro is given neither the version nor the record count, so both are set on its
    // result.
    intro[VERSION_BYTE] = version;
    store_record_count(TableLayout::III_IV, static_cast<std::int32_t>(lost.records), HeaderRecord(intro.data(), intro.size()));
    return ByteBlock(intro.begin(), intro.end());
}

// Fills plan.changes from plan.rebuilt in file order: intro, slots, then terminator and backlink
// where they are written. The fields must have their final types by now, as the slots are made
// from them.
void plan_changes(const JudgedTable& judged, const LostStart& lost, std::uint8_t version, RebuildPlan& plan)
{
    // A second call replaces the changes of the first, which lets plan_rebuild run this once per
    // version byte.
    plan.changes.clear();
    char reason[160];
    std::snprintf(reason, sizeof reason,
                  "the first 32 bytes anew: version 0x%02X, %" PRId64 " records, header size %" PRIu32
                  ", record size %" PRIu32,
                  static_cast<unsigned>(version), lost.records, lost.header_size, lost.record_size);
    set_bytes(plan.changes, judged.head, 0, intro_bytes(lost, version), reason);
    // Visual FoxPro's readers find each field by its offset in bytes 12 to 15.
    bool displacements = is_backlink_version(version);
    for (const RecordField& field : lost.surviving) {
        // One surviving descriptor that carries an offset is enough for the rebuilt ones to carry
        // theirs too, whatever the version.
        displacements = displacements || field.displacement != 0;
    }
    for (std::size_t k = 0; k < plan.rebuilt.size(); ++k) {
        const RecordField& field = plan.rebuilt[k].field;
        std::string guess = "field ";
        guess.append(std::to_string(k + 1)).append(" ").append(field.name).append(", ").append(type_words(field));
        guess.append(" at byte ").append(std::to_string(field.offset)).append(": a guess from the values");
        // The rebuilt fields take the slots right behind the intro: the first at byte 32, the
        // second at byte 64.
        set_bytes(plan.changes, judged.head, SLOT + k * SLOT, slot_bytes(field, displacements), guess);
    }
    // Otherwise no change is planned behind the rebuilt slots, and the bytes there stay as they
    // are.
    if (lost.by_records) {
        set_bytes(plan.changes, judged.head, lost.terminator_at, ByteBlock(1, HEADER_TERMINATOR),
                  "the header terminator, behind the " + counted(static_cast<std::int64_t>(plan.rebuilt.size()), "field", "fields") +
                      " the header's size of " + std::to_string(lost.header_size) + " holds");
        if (lost.backlink) {
            set_bytes(plan.changes, judged.head, lost.terminator_at + 1, ByteBlock(BACKLINK_SIZE, 0),
                      "the backlink, empty: the records' binary values tell a Visual FoxPro table");
        }
    }
}

const char* told_words(Inference told)
{
    switch (told) {
    case Inference::values: return "values";
    case Inference::text: return "text";
    case Inference::no_signal: return "nothing";
    }
    return "nothing";
}

// A memo file beside and no memo field left: the one rebuilt whole number of
// ten digits (or Visual FoxPro's binary one) whose values in every whole
// record the memo file bears out as its blocks is the memo field. Where none
// or more than one does, none is.
void tell_memo_field(TableSource& source, const TableFacts& facts, RebuildPlan& plan)
{
    const LostStart& lost = facts.lost_start;
    const MemoFile memo = memo_file_among(facts.companions.files);
    const auto pointer = [](const RecordField& field) { return is_memo_pointer_type(field.type); };
    if (memo.format == MemoFormat::none ||
        std::any_of(lost.surviving.begin(), lost.surviving.end(), pointer)) {
        return;
    }
    constexpr std::uint32_t POINTER_DIGITS = 10;
    constexpr std::uint32_t POINTER_BYTES = 4;  // Visual FoxPro's binary block number
    // Skips the records before the first whole one: with a header size of 161, a record size of 50
    // and first_whole 2, the walk starts at byte 261.
    const auto first = static_cast<std::uint32_t>(lost.header_size + lost.first_whole * lost.record_size);
    const RecordWalk walk = walk_records(source, first, lost.record_size, true);
    if (failed(source.problem) || !lines_up(walk)) {
        return;
    }
    std::size_t told = plan.rebuilt.size();
    for (std::size_t k = 0; k < plan.rebuilt.size(); ++k) {
        // A copy, so that trying it as a memo field does not touch the plan.
        RecordField field = plan.rebuilt[k].field;
        const bool digits = field.type == 'N' && field.decimals == 0 && field.length == POINTER_DIGITS;
        const bool binary = lost.backlink && memo.format == MemoFormat::fpt && field.type == 'I' &&
                            field.length == POINTER_BYTES;
        if (!digits && !binary) {
            continue;
        }
        field.type = 'M';
        const MemoCheck check = check_memo(source, {field}, walk, memo.name, memo.format);
        if (failed(source.problem)) {
            return;
        }
        // At least one pointer is asked for, since a column without any would show no problem
        // either and yet prove nothing.
        if (check.checked && check.read_error == 0 && check.pointers > 0 && check.problem_count == 0) {
            // A second field that passes makes the choice ambiguous, so neither is retyped. The
            // size of plan.rebuilt stands for "none yet".
            if (told != plan.rebuilt.size()) {
                return;
            }
            told = k;
        }
    }
    if (told != plan.rebuilt.size()) {
        // The length stays 10 or 4, and plan_rebuild later tells a binary memo pointer by that 4.
        plan.rebuilt[told].field.type = 'M';
        plan.rebuilt[told].told = Inference::values;
    }
}

}  // namespace

// Where no rebuild is offered, sure stays false and why_not says why; read problems go to
// fatal_problem instead.
RebuildPlan plan_rebuild(FilePair& files, const std::string& name, const JudgedTable& judged)
{
    RebuildPlan plan;
    const TableFacts& facts = judged.facts;
    const LostStart& lost = facts.lost_start;
    if (!lost.found) {
        // The first case that holds gives the reason, so surviving fields are asked about before
        // the state of the field list, and lost.why is quoted last, only when it is not empty.
        plan.why_not = lost.survivors    ? "the records' size cannot be told for certain: " + lost.why
                       : facts.list.whole ? std::string("no field is lost from the field list")
                       : lost.why.empty()  ? std::string("no field of the field list survives behind a lost start")
                                          : "no field of the field list survives, and the records alone do not tell the header: " +
                                                lost.why;
        return plan;
    }
    TableSource source = file_source(files.damaged, name, facts.file_size);
    RebuiltFields found = rebuild_lost_fields(source, facts);
    if (failed(source.problem)) {
        fatal_problem(source.problem);
    }
    plan.rows_read = found.rows_read;
    if (found.fields.empty()) {
        plan.why_not = "the " + counted(lost.lost_bytes, "byte", "bytes") + " the lost fields covered do not part into " +
                       counted(lost.lost, "field", "fields");
        return plan;
    }
    plan.rebuilt = std::move(found.fields);
    // Before plan_changes, because a field retyped here must reach its slot as type M.
    tell_memo_field(source, facts, plan);
    if (failed(source.problem)) {
        fatal_problem(source.problem);
    }
    // The version byte the rebuilt table's own evidence calls for.
    plan_changes(judged, lost, 0x03, plan);
    const PlannedTable planned = read_planned(files, name, judged, plan.changes);
    VersionChoice version = choose_version(planned.facts, true);
    // Records in the lost bytes leave the rebuilt table's records unplaced, so
    // its backlink unseen: the backlink and the binary fields the records
    // show tell a Visual FoxPro table.
    const auto binary = [](const RebuiltField& r) {
        return r.field.type == 'I' || (r.field.type == 'M' && r.field.length == 4);
    };
    // Only a fallback for when choose_version cannot tell, and only where first_whole shows that
    // records begin inside the lost bytes.
    if (!version.known && lost.by_records && lost.backlink && lost.first_whole > 0 &&
        std::any_of(plan.rebuilt.begin(), plan.rebuilt.end(), binary)) {
        version = {true, 0x30, "the records' binary values behind a 263-byte backlink"};
    }
    if (!version.known) {
        plan.why_not = version.why;
        // Drops the changes made with the provisional version, so a plan that is not sure carries
        // none. The rebuilt fields and rows_read remain.
        plan.changes.clear();
        return plan;
    }
    plan_changes(judged, lost, version.version, plan);
    plan.sure = true;
    return plan;
}

void print_rebuilt_fields(const RebuildPlan& plan)
{
    std::printf("\n\tRebuilt fields, from the values of %s %s ....\n", grouped(plan.rows_read).c_str(),
                plan.rows_read == 1 ? "record" : "records");
    std::fputs("\t  field        at  len  type   told by  a value\n", stdout);
    for (const RebuiltField& rebuilt : plan.rebuilt) {
        const RecordField& field = rebuilt.field;
        char row[96];
        std::snprintf(row, sizeof row, "\t  %-10s%5" PRIu32 "%5" PRIu32 "  %c %2u  %-8s ", field.name.c_str(),
                      field.offset, field.length, field.type, static_cast<unsigned>(field.decimals),
                      told_words(rebuilt.told));
        // The value cut to the room the row leaves on the terminal, at a character's start.
        const std::size_t used = 8 + std::string_view(row).size() - 1;
        // Never less than 3, the width of the dots, so the unsigned room - 3 below cannot wrap
        // around.
        const std::size_t room = used + 3 < TERMINAL_COLUMNS ? TERMINAL_COLUMNS - used : 3;
        const auto starts = [](std::string_view text) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character; counting the others counts
            // characters, not bytes.
            return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
            }));
        };
        std::string sample = rebuilt.sample;
        if (starts(sample) > room) {
            std::size_t at = 0;
            for (std::size_t kept = 0; at < sample.size(); ++at) {
                // kept goes up only at the start of a character, and the loop stops at the start
                // of the first one that no longer fits. With a room of 10, seven characters are
                // kept and the three dots fill the rest, with no character split.
                if ((static_cast<unsigned char>(sample[at]) & 0xC0U) != 0x80U && kept++ == room - 3) {
                    break;
                }
            }
            sample = sample.substr(0, at) + "...";
        }
        std::printf("%s%s\n", row, sample.c_str());
    }
    std::fputs(fitted_lines("Names, types and boundaries are guesses: \"values\" where every record's value reads as "
                            "the type, \"text\" where blank-padded text begins there, \"nothing\" where nothing "
                            "tells. No record byte changes; rename or retype the fields in any DBF tool, or take the "
                            "rebuild back with tabrescue --undo.",
                            "\t", "\t")
                   .c_str(),
               stdout);
}

}  // namespace tabkit
