// The judgement of a table: what is wrong with it, what is only worth a note,
// and the rescue that fits. Pure: it reads no file and prints nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "table_facts.h"

namespace tabkit {

// What a reader would misread or refuse: each one a warning.
enum class Damage {
    unknown_version,         // a: the version byte
    no_terminator,           // III/IV descriptors that run into something else
    ii_slot_unlike,          // a II slot before the first blank one that describes no field
    ends_in_header,          // a: the header size the file ends inside of
    record_size_zero,
    header_size_off,         // a: stated, b: where the records start
    record_size_off,         // a: stated, b: the records' size
    lines_up_nowhere,        // the records line up at no header size the descriptors allow
    lines_up_unsure,         // they line up at more than one, or nothing shows which
    count_off,               // a: stated, b: records present
    partial_record,          // a: its size
    odd_flags,               // a: how many, b: the first, counted from 1
    memo_version,            // a: the version byte, which declares no memo file
    memo_file_missing,
};

// What readers take in their stride: each one a note.
enum class Note {
    no_marker,
    bytes_behind_marker,     // a: how many
    gap_behind_terminator,   // a: bytes between the terminator and the records
    record_size_own,         // a: stated record size, b: 1 + the field lengths
};

struct DamageFinding {
    Damage kind;
    std::int64_t a = 0;
    std::int64_t b = 0;
};

struct NoteFinding {
    Note kind;
    std::int64_t a = 0;
    std::int64_t b = 0;
};

enum class Route {
    none,         // sound, or no rescue of the header mends it
    count,        // tabmend with the table as its own good file
    salvage,      // tabglean into a new header, then tabmend
    sound_table,  // only tabmend with a sound table of the same structure
};

// Why a route could not be taken.
enum class Obstacle {
    none,
    descriptors_gone,
    ends_in_header,       // no records left to rescue
    damaged_records,      // the header agrees with itself, the records do not line up
    lines_up_nowhere,
    lines_up_unsure,
    marker_amid_records,  // a marker at a record start with sound records behind it
    backlink,             // tabglean writes no backlink
    gap,                  // tabglean writes no bytes between terminator and records
    fpt_memo,             // tabglean's version bytes name a .DBT memo file
    version,              // a version byte tabglean does not write
    stale_slots,          // II slots behind the list would count in tabglean's record size
    record_size,          // the records are not 1 + the field lengths long
    memo_file_missing,    // nothing in a header brings it back
    salvage_stops_early,  // tabglean's list would stop before the last descriptor
};

// The rescue that fits the table, as the route a user can take by hand.
struct RescueChoice {
    Route route = Route::none;
    Obstacle obstacle = Obstacle::none;  // why not salvage (route sound_table) or why none
    char type_char = '3';                // salvage: tabglean's type argument
    bool guess = false;                  // salvage: tabglean's guess takes the list
    std::uint16_t fields = 0;            // salvage: fields to accept when asked
    std::int64_t count = 0;              // tabmend's count
    bool count_by_estimate = true;       // tabmend's own estimate gives that count: "?"
    bool cut = false;                    // a partial record to cut off
    std::int64_t cut_size = 0;           // the table's size without it
    bool memo_file_missing = false;
    // tabrescue can do it from the table's own evidence: not where the memo
    // file is missing, nor where a lost version byte could be either of two.
    bool one_step = false;
};

// A lost version byte that the evidence cannot tell: records behind a backlink
// with a .FPT memo file are written by FoxPro 2 (0xF5) and Visual FoxPro (0x30) alike.
bool version_cannot_be_told(const TableFacts& facts, bool intro_lost);

struct Verdict {
    std::vector<DamageFinding> damages;
    std::vector<NoteFinding> notes;
    RescueChoice rescue;
};

bool has_damage(const Verdict& verdict, Damage kind);

Verdict judge_table(const TableFacts& facts);

// The rescue that fits the damage found: the route and, where none can be
// taken, why not.
RescueChoice choose_rescue(const TableFacts& facts, const Verdict& verdict);

// A month of 1 to 12 and a day of 1 to 31.
bool plausible_date(TableDate date);

// An intro whose version byte, date and sizes cannot all be believed: then its
// version byte is no evidence either.
bool intro_is_lost(const TableFacts& facts, const Verdict& verdict);

inline bool is_sound(const Verdict& verdict)
{
    return verdict.damages.empty();
}

}  // namespace tabkit
