// A sound table of the same structure, given beside the damaged one: judged
// by its own facts as tabcheck judges it, its descriptors set against the
// damaged table's, and the damaged table's records walked at its layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_pair.h"
#include "record_walk.h"
#include "table_facts.h"
#include "table_source.h"
#include "value_check.h"
#include "verdict.h"

namespace tabkit {

struct SoundTable {
    bool given = false;
    std::string name;
    TableFacts facts;
    bool judged_sound = false;          // tabcheck would call it sound
    std::vector<std::uint8_t> header;   // its header block
    RecordWalk records;                 // the damaged table's records at its sizes
    bool walked = false;                // records holds a walk
    ValueScore values;                  // the damaged table's values at its layout
    std::vector<std::string> differing; // the damaged table's fields that are not its, each described
    // The damaged table's descriptors do not describe its records (another
    // table's header over it, say): their differing is no evidence against it.
    bool own_fields_foreign = false;
};

// Fields of the damaged table whose descriptors differ from the sound
// table's, each as "field 2 (POP1990 N 8 here, BKG_KEY C 12 there)"; only a
// whole list is set against it, and the damage found is allowed to differ.
std::vector<std::string> differing_fields(const TableFacts& damaged, const Verdict& verdict,
                                          const TableFacts& sound);

// Why a sound table given beside a table cannot stand for it, first reason first.
enum class SoundMisfit {
    none,
    not_sound,         // tabcheck would not call it sound
    fields_differ,     // its fields are not those the table's descriptors give
    no_record_size,    // its record size is 0
    sizes_misfit,      // its sizes do not fit where the records lie
    values_fail,       // the table's values do not parse at its layout
};

// `head_size`: the bytes of the damaged table's first bytes, as read.
SoundMisfit sound_misfit(const SoundTable& sound, std::size_t head_size);

// Whole records lie at its layout in the damaged table: a blank or "*" at
// every record start, and values that parse, or, where no value tells, enough
// record starts to show the pace.
bool records_read(const SoundTable& sound);

// Whether records lie at the layout of the sound table `name` in a file that
// shows no sign of a table by itself (its header may be all that is lost):
// opens it as the run's partner file, and closes it again.
bool records_at_sound_layout(FilePair& files, const std::string& name, const TableFacts& damaged,
                             const Verdict& verdict,
                             TableSource& source, FileProblem& problem);

// Opens `name` as the run's partner file, judges it, and walks the damaged
// table (`source`) at its sizes.
SoundTable read_sound_table(FilePair& files, const std::string& name, const TableFacts& damaged, const Verdict& verdict,
                            TableSource& source);
// The same with a failing read noted, for a run that goes on to other tables.
SoundTable read_sound_table_noting(FilePair& files, const std::string& name, const TableFacts& damaged,
                                   const Verdict& verdict,
                                   TableSource& source, FileProblem& problem);

}  // namespace tabkit
