#include "rescue_plan.h"

#include <algorithm>

#include "finding_report.h"
#include "obstacle_text.h"
#include "table_kinds.h"

namespace tabkit {

namespace {

void plan_tail(const RecordWalk& walk, std::uint8_t version, std::span<const std::uint8_t> behind,
               RescuePlan& plan)
{
    if (walk.tail != RecordTail::partial) {
        return;
    }
    const std::int64_t at = records_end(walk);
    plan.changes.push_back({at, ByteBlock(behind.begin(), behind.end()), {},
                            "remove a partial record of " + counted(walk.partial_size, "byte", "bytes") +
                                " at " + std::to_string(at)});
    // FoxPro writers leave the marker out; the others end the records with it.
    if (memo_format_for_version(version) != MemoFormat::fpt) {
        plan.changes.push_back({at, {}, {EOF_MARKER}, "append end-of-file marker"});
    }
}

void plan_with_sound_table(std::span<const std::uint8_t> head,
                           std::span<const std::uint8_t> behind, const SoundTable& sound, RescuePlan& plan)
{
    const DescriptorList& list = sound.list;
    const bool agrees = (sound.intro.layout == TableLayout::II
                             ? list.whole && sound.intro.record_size == list.record_size
                             : sizes_agree(list, sound.intro.header_size, sound.intro.record_size)) &&
                        sound.header.size() == sound.intro.header_size;
    if (!agrees) {
        plan.why_not = "the sound table's header does not agree with its own field descriptors";
        return;
    }
    const RecordWalk& walk = sound.records;
    const std::string sizes = "header size " + std::to_string(sound.intro.header_size) + " and record size " +
                              std::to_string(sound.intro.record_size);
    if (head.size() < sound.header.size()) {
        // Cut inside its header: no record is left, and the sound header, with
        // its end-of-file marker, makes an empty table of it again.
        ByteBlock header = sound.header;
        store_record_count(sound.intro.layout, 0, HeaderRecord(header.data(), header.size()));
        const ByteBlock old(head.begin(), head.end());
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
    ByteBlock header = sound.header;
    store_record_count(sound.intro.layout, static_cast<std::int32_t>(walk.records),
                       HeaderRecord(header.data(), header.size()));
    set_bytes(plan.changes, head, 0, header,
              "the header block of " + sound.name + " (" + sizes + "), record count " +
                  std::to_string(walk.records) + ": " + counted(walk.records, "whole record", "whole records") +
                  " behind the header");
    plan_tail(walk, sound.intro.version, behind, plan);
    plan.sure = true;
}

}  // namespace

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
    plan.sound_table_helps = rescue.route == Route::sound_table;
    switch (rescue.route) {
    case Route::none:
    case Route::sound_table:
        if (rescue.route == Route::none || rescue.obstacle == Obstacle::descriptors_gone ||
            rescue.obstacle == Obstacle::lines_up_nowhere || rescue.obstacle == Obstacle::lines_up_unsure) {
            plan.why_not = obstacle_clause(rescue.obstacle);
            return plan;
        }
        [[fallthrough]];  // tabglean's obstacles are none here: the intro is built anew
    case Route::salvage:
        if (rescue.memo_file_missing) {
            plan.why_not = obstacle_clause(Obstacle::memo_file_missing);
            return plan;
        }
        plan.sure = true;
        plan_intro(facts, verdict, head, plan);
        if (!plan.sure) {
            return plan;
        }
        break;
    case Route::count:
        if (rescue.memo_file_missing) {
            plan.why_not = obstacle_clause(Obstacle::memo_file_missing);
            return plan;
        }
        plan.sure = true;
        plan_count(facts.intro.layout, head, facts.placement.walk, plan);
        break;
    }
    // The intro's fields in file order: II keeps its count before its date.
    std::stable_sort(plan.changes.begin(), plan.changes.end(),
                     [](const Change& a, const Change& b) { return a.offset < b.offset; });
    const std::uint8_t version = plan.changes.empty() || plan.changes.front().offset != 0
                                     ? facts.intro.version
                                     : plan.changes.front().new_bytes[0];
    plan_tail(facts.placement.walk, version, behind, plan);
    plan.sound_table_helps = false;
    return plan;
}

}  // namespace tabkit
