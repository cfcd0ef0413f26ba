// The judgement of a table: what is wrong with it, what is only worth a note,
// and the rescue that fits. Pure: it reads no file and prints nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table_facts.h"

namespace tabkit {

// What a reader would misread or refuse: each one a warning.
enum class Damage {
    unknown_version,         // a: the version byte
    version_other_layout,    // a: the version byte, which names dBASE II over III/IV descriptors or the other way
    no_terminator,           // III/IV descriptors that run into something else
    ii_slot_unlike,          // a II slot before the first blank one that describes no field
    terminator_lost,         // a: its offset, b: the byte that stands there
    slot_damaged,            // field a (from 1): its type byte b no type, or its name begins with byte c, 0x00 or 0x0D
    field_name,              // field a (from 1): its name holds a byte no field name has
    type_not_in_version,     // field a (from 1), type b, which the version's kind c does not have
    type_length,             // field a (from 1), type b, length c, where the type is d long
    field_decimals,          // field a (from 1), type b: its decimals byte c, of a field c long
    field_flags,             // field a (from 1): flags byte b, which this kind of table has no use for
    field_offset,            // field a (from 1): bytes 12 to 15 say b, the field lies at c
    ends_in_header,          // a: the header size the file ends inside of
    record_size_zero,
    header_size_off,         // a: stated, b: where the records start
    record_size_off,         // a: stated, b: the records' size
    field_lengths_off,       // a: the records' size, b: 1 + the field lengths
    lines_up_nowhere,        // the records line up at no header size the descriptors allow
    lines_up_unsure,         // they line up at more than one, or nothing shows which
    ambiguous,               // two layouts fit alike: header size a, record size b; header size c, record size d
    values_fail,             // the one layout's values do not parse: a percent of b sampled do
    out_of_step,             // a bytes inside the records: from record b (from 1) on they read a bytes further
    values_out_of_step,      // the values go out of step in record a (from 1) and back in step further on
    count_off,               // a: stated, b: records present
    partial_record,          // a: its size
    leftover_ends_in_marker, // a: the bytes behind the last whole record, the last of them a marker
    finer_period,            // a: a record size the flags line up at too, b: the leftover bytes, whole records of it
    odd_flags,               // a: how many, b: the first, counted from 1
    marker_amid_records,     // a: the record (from 1) whose start holds the marker
    marker_flag,             // a: the record (from 1) whose deletion flag is a marker, b: the records behind it
    memo_version,            // a: the version byte, which declares no memo file
    memo_bit_unused,         // a: the version byte, which declares a .DBT no field uses and none is beside
    memo_file_missing,
    language_driver,         // a: the byte, no code page mark readers know
    descriptors_lost,        // a: descriptors lost at the start, b: the bytes of each record they covered,
                             // c: descriptors that survive behind them, d: the records' size
    // The files beside the table (file: the one a finding concerns).
    memo_kind,               // a: the version byte, whose memo file is of another kind than the one beside;
                             // b: 1 where that file reads whole as the kind the version byte calls for
    memo_unreadable,         // a: errno's value: the memo file is there and cannot be opened or read
    memo_header_cut,         // a: the memo file's size, less than its header block
    memo_block_size,         // a: the block size the header states, b: the one the memos tell, 0 where none
    memo_next_free,          // a: the next free block stated, b: the first block past those in use
    memo_next_free_past_end, // a: the next free block stated, b: the first block past those in use, c: the
                             // first block past the file's end
    memo_pointer,            // a: the record (from 1), b: the block, c: a MemoPointerFault, d: the file's size
    memo_pointers_more,      // a: pointers beyond those listed that find no memo
    index_missing,           // a: the version byte, b: byte 28; file: the index it names
    shapes_lost,             // a: the shapes the .shx counts, b: the whole records present
};

// What readers take in their stride: each one a note.
enum class Note {
    no_marker,
    bytes_behind_marker,     // a: how many
    gap_behind_terminator,   // a: bytes between the terminator and the records
    shapes_more,             // a: the whole records, b: the shapes the .shx counts
    // The writers' habits, which readers take.
    field_type,              // field a (from 1), type b, which the version's kind c does not have
    field_type_length,       // field a (from 1), type b, length c, where the type is d long
    odd_values,              // a: values in sound records that do not read as their types say; the first few
};

struct DamageFinding {
    Damage kind;
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::int64_t c = 0;
    std::int64_t d = 0;
    std::string field = {};  // the field's name as the slot holds it, where a field is named
    std::string file = {};   // the file beside the table that the finding concerns
};

struct NoteFinding {
    Note kind;
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::int64_t c = 0;
    std::int64_t d = 0;
    std::string field = {};            // the field's name as the slot holds it, where a field is named
    std::vector<OddValue> values = {};  // odd_values: the first few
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
    ends_in_header,       // no records are left to rescue
    damaged_records,      // the header agrees with itself, the records do not line up
    lines_up_nowhere,
    lines_up_unsure,
    ambiguous,            // two layouts fit alike
    values_fail,          // the header describes other records
    out_of_step,          // bytes inside the records put them out of step
    marker_amid_records,  // a marker at a record start with sound records behind it
    marker_flag_undecided,  // a marker where a flag belongs, in a table with deleted records: which was it?
    descriptor_damaged,   // a field's descriptor that only a sound table gives back
    backlink,             // tabglean writes no backlink
    gap,                  // tabglean writes no bytes between terminator and records
    fpt_memo,             // tabglean's version bytes name a .DBT memo file
    version,              // a version byte tabglean does not write
    stale_slots,          // II slots behind the list would count in tabglean's record size
    record_size,          // the records are not 1 + the field lengths long
    memo_file_missing,    // nothing in a header brings it back
    memo_unreadable,      // the memo file is there and cannot be read: nothing of it is judged
    salvage_stops_early,  // tabglean's list would stop before the last descriptor
    descriptors_lost,     // the first descriptors are lost, the rest and the records survive: --rebuild
    list_lost,            // every descriptor is lost, the records survive and tell the list's size: --rebuild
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
    bool count_right = false;            // the stated count is the records': the cut alone mends it
    bool memo_file_missing = false;
    bool intro_lost = false;             // salvage: the whole intro, not a byte or two of the header
    // tabrescue can do it from the table's own evidence: not where the memo
    // file is missing, nor where the version byte cannot be told.
    bool one_step = false;
    // tabrescue --salvage keeps whole records of the damaged ones' table: a
    // way out where records themselves are damaged or out of step.
    bool salvage_keeps_records = false;
    // The files beside the table.
    std::string memo_name;       // the memo file, or the one the version byte calls for where it is missing
    bool companion_mend = false; // tabrescue mends a memo file's header block or the index flag from the evidence
    // tabrescue sets a deletion flag that is an end-of-file marker amid the
    // records the count and the file's size give to a blank.
    bool marker_flag_mend = false;
    // The memo file is missing, and tabrescue --new-memo rescues the table from
    // its own evidence, the kind of memo file told by the version byte it keeps.
    bool new_memo_alone = false;
    bool lasting = false;        // damage that no rescue mends: memos or records lost
    std::vector<std::string> stale_indexes;  // index files beside it that the route leaves stale
};

// A code page that byte 29 or the .cpg beside the table names, and that the
// text contradicts: readers misread the text, yet the records are sound, so
// it is a warning and no damage.
struct CodePageWarning {
    bool code_page_file = false;  // the .cpg's page, not byte 29's
    unsigned named = 0;           // the code page named
    unsigned told = 0;            // the one the text is told in, for certain
    std::int64_t letters = 0;     // the letters (or characters) it was told from
    std::string file = {};        // the .cpg
    std::string says = {};        // what it says
};

struct Verdict {
    std::vector<DamageFinding> damages;
    std::vector<NoteFinding> notes;
    std::vector<CodePageWarning> code_page_warnings;
    RescueChoice rescue;
};

bool has_damage(const Verdict& verdict, Damage kind);

Verdict judge_table(const TableFacts& facts);

// The findings of the files beside the table (companion_verdict.cpp), and
// what the rescue does with them.
void find_companion_damage(const TableFacts& facts, Verdict& verdict);
void choose_companion_rescue(const TableFacts& facts, Verdict& verdict);

// Damage that no rescue mends (memos or records lost, which only a backup
// brings back): a table with no other damage is as sound as a rescue makes it.
bool is_lasting(Damage kind);
bool only_lasting_damage(const Verdict& verdict);

// The rescue that fits the damage found: the route and, where none can be
// taken, why not.
RescueChoice choose_rescue(const TableFacts& facts, const Verdict& verdict);

inline bool is_sound(const Verdict& verdict)
{
    return verdict.damages.empty();
}

}  // namespace tabkit
