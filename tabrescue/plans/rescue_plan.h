// The rescue as a plan of byte changes, each with its reason. Pure: it reads
// no file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "byte_changes.h"
#include "sound_table.h"
#include "table_facts.h"
#include "verdict.h"

namespace tabkit {

struct RescuePlan {
    bool sure = false;            // a plan the evidence bears out, possibly of no change
    std::string why_not;          // otherwise, why not
    bool sound_table_helps = false;  // a sound table of the same structure would do
    std::vector<Change> changes;  // overwrites in file order, then a removal, then an append
    std::vector<FilePlan> companion_plans;   // the files beside the table it changes or makes
    std::string way_out;                     // where no plan is offered: the lines that say what will do
    bool way_out_names_sound = false;        // they name a sound table (SOUND)
    std::vector<std::string> stale_indexes;  // index files beside it the plan leaves stale
    std::vector<std::string> notes;          // what the plan says of bytes it leaves as they are, a line each
};

inline bool has_changes(const RescuePlan& plan)
{
    return !plan.changes.empty() || !plan.companion_plans.empty();
}

// `head` holds the table's first bytes (all of its header), `behind` the
// bytes behind its last whole record.
// With `new_memo`, a missing memo file is made anew, empty.
RescuePlan plan_table_rescue(const TableFacts& facts, const Verdict& verdict, std::span<const std::uint8_t> head,
                             std::span<const std::uint8_t> behind, const SoundTable& sound, bool new_memo = false);

// The files beside the table (memo_plan.cpp): the memo file's header block
// mended or an empty memo file made, the index flag cleared, the shapes a
// .shx counts set beside the count; where none is offered, why not.
// With `header_copied`, the plan puts a sound table's header block over the
// table's: its version byte tells the memo file's kind, and its index flag is
// already seen to.
void plan_companions(const TableFacts& facts, const Verdict& verdict, std::span<const std::uint8_t> head,
                     bool new_memo, bool header_copied, RescuePlan& plan);

// Why tabrescue offers nothing for the files beside the table, or empty; the
// way out where there is one.
std::string companions_refused(const TableFacts& facts, const Verdict& verdict, bool new_memo, const SoundTable& sound,
                               RescuePlan& plan);

// A sound table's header block, about to go over the table's: its structural
// index flag cleared where no such index lies beside the table, and the
// line that says so, or empty.
std::string drop_absent_index_flag(const TableFacts& facts, ByteBlock& header);

// Byte 28 of a lost intro, as the table's own application writes it: the
// structural index flag where its index lies beside the table; Visual
// FoxPro's memo flag and database flag where its own descriptors and backlink show them.
std::uint8_t lost_intro_flags(const TableFacts& facts, std::span<const std::uint8_t> head, std::uint8_t version,
                              std::string& why);

// Byte 29 of a lost intro, or of one whose byte is no mark: a .cpg file's code page, where a mark stands for it.
std::uint8_t code_page_mark(const TableFacts& facts, bool lost, std::string& why);

// The intro rebuilt from the evidence, each field changed apart with its
// reason; a version byte the evidence cannot tell leaves the plan not sure.
// The day a rescue writes as the date of last update where it writes one:
// today, by the local clock.
TableDate rescue_date();

void plan_intro(const TableFacts& facts, std::span<const std::uint8_t> head, RescuePlan& plan);

// The record count set to the whole records of `walk`.
void plan_count(TableLayout layout, std::span<const std::uint8_t> head, const RecordWalk& walk, RescuePlan& plan);

}  // namespace tabkit
