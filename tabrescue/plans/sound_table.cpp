/*
 * Reads a second table given as sound, then walks the damaged table at that table's sizes to see
 * whether its header could stand in for the lost one. read_sound_table_noting gathers the evidence
 * into a SoundTable, with differing_fields supplying the descriptor comparison. sound_misfit and
 * records_read only interpret that result and read no file themselves. The partner file in
 * FilePair stays open after a read, except through records_at_sound_layout, which closes it again.
 * Read failures travel in a FileProblem, to be checked before the SoundTable is used.
 */
#include "sound_table.h"

#include <algorithm>

#include "file_pair.h"
#include "file_problem.h"
#include "record_fields.h"
#include "table_head.h"
#include "value_sample.h"
#include "visible_text.h"

namespace tabkit {

namespace {

// Decimals appear only when they are not 0, so a field N of length 8 with 2 decimals ends in "N
// 8,2" and one without ends in "N 8". Name and type go through visible() because a damaged
// descriptor can hold odd bytes.
std::string described(const RecordField& field)
{
    std::string text = visible(field.name);
    text.append(" ").append(visible(std::string(1, field.type))).append(" ").append(std::to_string(field.length));
    if (field.decimals != 0) {
        text.append(",").append(std::to_string(field.decimals));
    }
    return text;
}

bool same_field(const RecordField& a, const RecordField& b)
{
    return a.name == b.name && a.type == b.type && a.length == b.length && a.decimals == b.decimals;
}

bool damage_names_field(const Verdict& verdict, std::size_t k)
{
    for (const DamageFinding& f : verdict.damages) {
        const bool field_damage = f.kind == Damage::slot_damaged || f.kind == Damage::field_name ||
                                  f.kind == Damage::type_not_in_version || f.kind == Damage::type_length ||
                                  f.kind == Damage::field_decimals || f.kind == Damage::field_flags ||
                                  f.kind == Damage::field_offset;
        // Findings number fields from 1 while k counts from 0, so k = 1 matches a finding whose a
        // is 2. The kind is tested as well, because a is read as a field number only for the kinds
        // listed above.
        if (field_damage && f.a == static_cast<std::int64_t>(k + 1)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// An empty result means either that no unexplained difference was found or that the damaged list
// is not whole, so it is no proof by itself that the fields match.
std::vector<std::string> differing_fields(const TableFacts& damaged, const Verdict& verdict, const TableFacts& sound)
{
    std::vector<std::string> differing;
    if (!damaged.list.whole) {
        return differing;  // nothing survived to set against it
    }
    const std::vector<RecordField>& ours = damaged.fields;
    const std::vector<RecordField>& theirs = sound.fields;
    // Lengths that do not add up allow one field to differ in its length alone.
    bool length_allowed = has_damage(verdict, Damage::field_lengths_off);
    // Runs to the end of the longer list so that surplus fields are reported too: 3 fields here
    // against 5 there yield entries for fields 4 and 5.
    for (std::size_t k = 0; k < std::max(ours.size(), theirs.size()); ++k) {
        if (k >= ours.size() || k >= theirs.size()) {
            differing.push_back("field " + std::to_string(k + 1) + " (" +
                                (k < ours.size() ? described(ours[k]) + " here, none there"
                                                 : "none here, " + described(theirs[k]) + " there") +
                                ")");
            continue;
        }
        // A field that a finding already names is excused whatever differs in it, and without
        // spending the single length allowance.
        if (same_field(ours[k], theirs[k]) || damage_names_field(verdict, k)) {
            continue;
        }
        // Taking over the other table's length isolates that one difference: the copy matches only
        // if name, type and decimals agree. The first such field uses up the allowance, so if
        // fields 2 and 4 both differ in length alone, 2 passes and 4 is listed.
        RecordField longer = ours[k];
        longer.length = theirs[k].length;
        if (length_allowed && same_field(longer, theirs[k])) {
            length_allowed = false;
            continue;
        }
        differing.push_back("field " + std::to_string(k + 1) + " (" + described(ours[k]) + " here, " +
                            described(theirs[k]) + " there)");
    }
    return differing;
}

// The tests run from the sound table's own state to the damaged table's records, and the first
// that fails gives the answer. The head size has to be tested before `walked`, since a file cut
// inside its header may have had no walk and is still acceptable.
SoundMisfit sound_misfit(const SoundTable& sound, std::size_t head_size)
{
    if (!sound.judged_sound || sound.header.size() != sound.facts.intro.header_size) {
        return SoundMisfit::not_sound;
    }
    if (!sound.differing.empty() && !sound.own_fields_foreign) {
        return SoundMisfit::fields_differ;
    }
    if (head_size < sound.header.size()) {
        return SoundMisfit::none;  // cut inside its header: no record is left to fit
    }
    if (!sound.walked) {
        return SoundMisfit::no_record_size;
    }
    const RecordWalk& walk = sound.records;
    // A bad record start rules the sizes out, and so does a partial tail with no whole record
    // before it. No records with another kind of tail passes on to the values.
    if (walk.odd > 0 || (walk.records == 0 && walk.tail == RecordTail::partial)) {
        return SoundMisfit::sizes_misfit;
    }
    return values_agree(sound.values) ? SoundMisfit::none : SoundMisfit::values_fail;
}

// Stricter than sound_misfit, which can accept a table without records: here at least one whole
// record must be found. If the sample shows no value, 7 lined-up records are too few and 8 are
// enough.
bool records_read(const SoundTable& sound)
{
    constexpr std::int64_t PACE_SHOWN = 8;
    const RecordWalk& walk = sound.records;
    return sound.walked && walk.records > 0 && lines_up(walk) && values_agree(sound.values) &&
           (sound.values.shown > 0 || walk.records >= PACE_SHOWN);
}

bool records_at_sound_layout(FilePair& files, const std::string& name, const TableFacts& damaged,
                             const Verdict& verdict,
                             TableSource& source, FileProblem& problem)
{
    const SoundTable sound = read_sound_table_noting(files, name, damaged, verdict, source, problem);
    // The partner is null when it could not be opened. Otherwise it is closed whether or not the
    // read succeeded, and the pointer is cleared so that no closed handle stays in `files`.
    if (files.partner != nullptr) {
        std::fclose(files.partner);  // the run opens it again as its sound table
        files.partner = nullptr;
    }
    return !failed(problem) && records_read(sound);
}

SoundTable read_sound_table(FilePair& files, const std::string& name, const TableFacts& damaged, const Verdict& verdict,
                            TableSource& source)
{
    FileProblem problem;
    SoundTable sound = read_sound_table_noting(files, name, damaged, verdict, source, problem);
    if (failed(problem)) {
        fatal_problem(problem);
    }
    return sound;
}

// On success the partner file is left open in `files` for the caller. On failure the returned
// SoundTable is filled only as far as the read got; a late failure in `source` can even leave
// `walked` true, so `problem` has to be checked first.
SoundTable read_sound_table_noting(FilePair& files, const std::string& name, const TableFacts& damaged,
                                   const Verdict& verdict,
                                   TableSource& source, FileProblem& problem)
{
    SoundTable sound;
    sound.given = true;
    sound.name = name;
    files.partner = open_table(name, "rb", problem);
    std::int64_t size = 0;
    // With no open file the head stays empty and nothing is read; the check below then returns for
    // the noted problem.
    const std::vector<std::uint8_t> head =
        files.partner == nullptr ? std::vector<std::uint8_t>{} : read_table_head(files.partner, name, size, problem);
    if (failed(problem)) {
        return sound;
    }
    sound.facts = read_header_facts(head, size);
    // `own` reads the sound table and `source` the damaged one. Each carries its own problem, so
    // both are checked and passed on separately.
    TableSource own = file_source(files.partner, name, size);
    find_records(own, head, sound.facts);
    if (failed(own.problem)) {
        problem = own.problem;
        return sound;
    }
    // Its memo file is the damaged table's: a header-only table need not have one beside it.
    const Verdict own_verdict = judge_table(sound.facts);
    // all_of is true for an empty list, so a table without damage passes, as does one whose only
    // finding is the missing memo file.
    sound.judged_sound = std::all_of(own_verdict.damages.begin(), own_verdict.damages.end(),
                                     [](const DamageFinding& f) { return f.kind == Damage::memo_file_missing; });
    const IntroFields& intro = sound.facts.intro;
    // If the header claims more bytes than were read, the block stays empty. Its size then differs
    // from header_size, which is how sound_misfit and the rescue plan notice it.
    if (intro.header_size <= head.size()) {
        sound.header.assign(head.begin(), head.begin() + intro.header_size);
    }
    sound.differing = differing_fields(damaged, verdict, sound.facts);
    const Obstacle obstacle = verdict.rescue.obstacle;
    sound.own_fields_foreign = obstacle == Obstacle::damaged_records || obstacle == Obstacle::values_fail ||
                               obstacle == Obstacle::lines_up_nowhere;
    // A record size of 0 gives no step to walk by, and a header reaching past the damaged file's
    // end leaves nothing to walk. `walked` stays false in both cases.
    if (intro.record_size != 0 && intro.header_size <= damaged.file_size) {
        sound.records = walk_records(source, intro.header_size, intro.record_size, false);
        sound.walked = true;
        // The fields come from the sound table's descriptors but are sampled in the damaged
        // table's bytes, over the records the walk just counted.
        const std::vector<RecordField> fields =
            record_fields(intro.layout, head, sound.facts.list, sound.facts.placement.wide);
        sound.values = sample_values(source, intro.header_size, intro.record_size, sound.records.records, fields);
        if (failed(source.problem)) {
            problem = source.problem;
        }
    }
    return sound;
}

}  // namespace tabkit
