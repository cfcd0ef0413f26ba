// The findings of the files beside a table: the memo file against the
// records, the index flag against the index files there, the shapes a .shx
// counts against the records.
#include <algorithm>

#include "companion_read.h"
#include "index_files.h"
#include "table_kinds.h"
#include "verdict.h"

namespace tabkit {

namespace {

DamageFinding& add(Verdict& verdict, Damage kind, std::int64_t a, std::int64_t b, const std::string& file)
{
    verdict.damages.push_back({kind, a, b});
    verdict.damages.back().file = file;
    return verdict.damages.back();
}

// The blocks the shortest memo takes: its 8 bytes of type and length, a
// block of them but where blocks are of a byte.
std::int64_t least_memo_blocks(const MemoCheck& memo)
{
    constexpr std::int64_t MEMO_BLOCK_HEAD = 8;
    const std::int64_t size = memo.block_size_lost ? memo.told_block_size : memo.block_size;
    return size > 0 && size < MEMO_BLOCK_HEAD ? (MEMO_BLOCK_HEAD + size - 1) / size : 1;
}

void find_memo_file_damage(const TableFacts& facts, Verdict& verdict)
{
    const MemoCheck& memo = facts.companions.memo;
    if (!facts.list.whole || !facts.list.memo_fields || facts.memo.format == MemoFormat::none) {
        return;
    }
    if (memo.read_error != 0) {
        // Nothing of it is known: never sound, and never a file to mend or to take for another kind.
        add(verdict, Damage::memo_unreadable, memo.read_error, 0, memo.name);
        return;
    }
    const std::uint8_t version = facts.intro.version;
    const MemoFormat declared = is_known_version(version) ? memo_format_for_version(version) : MemoFormat::none;
    if (declared != MemoFormat::none && (declared == MemoFormat::fpt) != (facts.memo.format == MemoFormat::fpt)) {
        // Read as the kind called for, every memo found and nothing to mend: the right file, misnamed.
        const MemoCheck& called_for = facts.companions.memo_as_called_for;
        const bool reads_whole = called_for.checked && called_for.size >= static_cast<std::int64_t>(MEMO_HEADER_SIZE) &&
                                 !called_for.block_size_lost && called_for.problem_count == 0 &&
                                 called_for.next_free >= std::max(called_for.needed_next_free, called_for.first_block);
        add(verdict, Damage::memo_kind, version, reads_whole ? 1 : 0, facts.memo.name);
        return;  // read as the wrong kind, its blocks tell nothing
    }
    if (!memo.checked) {
        return;
    }
    if (memo.size < static_cast<std::int64_t>(MEMO_HEADER_SIZE)) {
        // Cut inside its header block: no memo is left, and no header to mend.
        add(verdict, Damage::memo_header_cut, memo.size, 0, memo.name);
        return;
    }
    if (memo.block_size_lost) {
        add(verdict, Damage::memo_block_size, memo.block_size, memo.told_block_size, memo.name);
    }
    const bool size_known = !memo.block_size_lost || memo.told_block_size != 0;
    // Writers append at the next free block: one inside the blocks in use (or
    // the header block) overwrites a memo; one past the file's end, further
    // than any block a record points at, grows the file by the gap.
    const std::int64_t needed = std::max(memo.needed_next_free, memo.first_block);
    if (size_known && memo.next_free < needed) {
        add(verdict, Damage::memo_next_free, memo.next_free, needed, memo.name);
    } else if (size_known && memo.next_free > std::max<std::int64_t>(memo.file_blocks, std::int64_t{memo.highest} +
                                                                                          least_memo_blocks(memo))) {
        add(verdict, Damage::memo_next_free_past_end, memo.next_free, needed, memo.name).c = memo.file_blocks;
    }
    if (!size_known) {
        return;
    }
    for (const MemoPointerProblem& problem : memo.problems) {
        DamageFinding& f = add(verdict, Damage::memo_pointer, problem.record + 1, problem.block, memo.name);
        f.c = static_cast<std::int64_t>(problem.fault);
        f.d = memo.size;
        f.field = facts.fields[problem.field].name;
    }
    const auto listed = static_cast<std::int64_t>(memo.problems.size());
    if (memo.problem_count > listed) {
        add(verdict, Damage::memo_pointers_more, memo.problem_count - listed, 0, memo.name);
    }
}

void find_index_damage(const TableFacts& facts, Verdict& verdict)
{
    const std::uint8_t flags = facts.intro_bytes[TABLE_FLAGS_BYTE];
    const std::uint8_t version = facts.intro.version;
    // Only a III/IV intro that survived has flags to believe.
    if (facts.intro.layout != TableLayout::III_IV || !is_known_version(version) ||
        (flags & STRUCTURAL_INDEX_FLAG) == 0 || intro_is_lost(facts)) {
        return;
    }
    if (!structural_index_beside(facts.companions.files, version)) {
        add(verdict, Damage::index_missing, version, flags,
            structural_index_names(facts.companions.table_name, version));
    }
}

void find_shape_findings(const TableFacts& facts, Verdict& verdict)
{
    const ShapeIndex& shapes = facts.companions.shapes;
    if (!shapes.whole || !facts.placement.found) {
        return;
    }
    const std::int64_t records = facts.placement.walk.records;
    if (records < shapes.shapes) {
        add(verdict, Damage::shapes_lost, shapes.shapes, records, shapes.name);
    } else if (records > shapes.shapes) {
        verdict.notes.push_back({Note::shapes_more, records, shapes.shapes});
    }
}

// The routes that change the count, the header size or the records' extent.
bool route_moves_records(const Verdict& verdict)
{
    return verdict.rescue.route != Route::none &&
           (verdict.rescue.cut || has_damage(verdict, Damage::count_off) ||
            has_damage(verdict, Damage::header_size_off) || has_damage(verdict, Damage::partial_record));
}

}  // namespace

bool is_lasting(Damage kind)
{
    switch (kind) {
    case Damage::memo_header_cut:
    case Damage::memo_pointer:
    case Damage::memo_pointers_more:
    case Damage::shapes_lost: return true;
    default: return false;
    }
}

bool only_lasting_damage(const Verdict& verdict)
{
    return std::all_of(verdict.damages.begin(), verdict.damages.end(),
                       [](const DamageFinding& f) { return is_lasting(f.kind); });
}

void find_companion_damage(const TableFacts& facts, Verdict& verdict)
{
    find_memo_file_damage(facts, verdict);
    find_index_damage(facts, verdict);
    find_shape_findings(facts, verdict);
}

void choose_companion_rescue(const TableFacts& facts, Verdict& verdict)
{
    RescueChoice& rescue = verdict.rescue;
    rescue.memo_name = facts.memo.format != MemoFormat::none
                           ? facts.memo.name
                           : expected_memo_name(facts.companions.table_name, facts.intro.version);
    const bool block_size_told = !has_damage(verdict, Damage::memo_block_size) ||
                                 std::any_of(verdict.damages.begin(), verdict.damages.end(), [](const DamageFinding& f) {
                                     return f.kind == Damage::memo_block_size && f.b != 0;
                                 });
    rescue.companion_mend = block_size_told && !has_damage(verdict, Damage::memo_kind) &&
                            (has_damage(verdict, Damage::memo_block_size) ||
                             has_damage(verdict, Damage::memo_next_free) ||
                             has_damage(verdict, Damage::memo_next_free_past_end) ||
                             has_damage(verdict, Damage::index_missing));
    rescue.lasting = std::any_of(verdict.damages.begin(), verdict.damages.end(),
                                 [](const DamageFinding& f) { return is_lasting(f.kind); });
    if (route_moves_records(verdict)) {
        rescue.stale_indexes = index_file_names(facts.companions.files);
    }
}

}  // namespace tabkit
