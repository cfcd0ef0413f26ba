// What the rescue programs learn of a table before they judge it: the intro,
// the field descriptors, what tabglean would make of them, where the records
// lie, the memo file beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "code_page_telling.h"
#include "descriptor_recovery.h"
#include "companion_facts.h"
#include "damaged_stretches.h"
#include "descriptor_walk.h"
#include "field_checks.h"
#include "memo_file.h"
#include "odd_values.h"
#include "record_fields.h"
#include "record_placement.h"
#include "record_stretches.h"
#include "salvage_rules.h"
#include "table_layout.h"
#include "table_source.h"

namespace tabkit {

struct TableFacts {
    std::int64_t file_size = 0;
    IntroFields intro{};
    HeaderIntro intro_bytes{};  // the first bytes as they are, up to 32
    // The version byte names the II layout, yet only the III/IV descriptors make a list.
    bool version_names_other_layout = false;
    DescriptorList list;
    std::vector<RecordField> fields;  // the list's fields, each length from its length byte
    SalvageForecast salvage;
    RecordPlacement placement;
    MemoFile memo;  // looked for only where there are memo fields
    std::vector<FieldProblem> field_problems;  // each descriptor's faults
    std::vector<FieldRepair> field_repairs;    // the bytes of them the evidence restores
    std::vector<FieldProblem> field_habits;    // departures no evidence shows wrong: the writers'
    OddValues odd_values;  // values at the records' layout that do not read as their types say
    LostStart lost_start;  // III/IV with no whole list: descriptors behind a lost start
    // Where the values fail at the stated layout: the record (from 0) where
    // they go out of step, with whole records before it and further on back
    // in step; -1 where they do not.
    std::int64_t values_out_of_step_record = -1;
    // Where records are damaged or out of step: the stretches at the layout a
    // salvage reads them at, and the whole records it would keep; none where
    // none were looked for.
    std::optional<RecordStretches> stretches;
    CompanionFacts companions;  // the files beside it and what they tell
    // The text of the character fields (a sample of the first records) and
    // of the memos (a sample of the first in the memo file), the code page
    // it tells, and whether it contradicts the one byte 29 or the .cpg names.
    std::string text;
    ToldCodePage told_page;
    bool driver_contradicted = false;
    bool code_page_file_contradicted = false;
};

// The intro and the descriptors, from the file's first bytes (`head`, at least
// HEADER_PREFIX_SIZE of them). A version byte that is lost leaves the layout
// open: the II layout is taken when only its slots make a whole field list,
// and the III/IV layout where a II version byte stands before III/IV descriptors.
TableFacts read_header_facts(std::span<const std::uint8_t> head, std::int64_t file_size);

// Where the records lie, the memo file, and the descriptor bytes the values
// restore: reads the table. A read that fails is noted in the source, and
// the facts are then not to be judged.
void find_records(TableSource& source, std::span<const std::uint8_t> head, TableFacts& facts);

// The layout to read damaged records at (RecordLayout tells how it is chosen).
RecordLayout damaged_records_layout(const TableFacts& facts, std::span<const std::uint8_t> head);

// How the text of its records reads: by the language driver where the intro
// survives, else by the .cpg beside it, else by the page the text tells.
TextEncoding table_text_encoding(const TableFacts& facts);

// Byte 29 where it may name the code page: 0 where the layout has none, or
// the intro or the start of the table is lost.
std::uint8_t driver_mark(const TableFacts& facts);
// The code page byte 29 names, where the intro survives (0 for none, or one
// no code page number stands for); and the one the .cpg beside it names.
unsigned driver_code_page(const TableFacts& facts);
// Byte 29 holds a mark readers know, other than 0, or a .cpg names a page:
// the text's own page is told, but not read by.
bool code_page_named(const TableFacts& facts);
// Where nothing names a page and the text holds bytes from 0x80 up: the page the text tells, for a person.
bool told_page_shown(const TableFacts& facts);
unsigned code_page_file_page(const TableFacts& facts);

// A month of 1 to 12 and a day of 1 to 31.
bool plausible_date(TableDate date);

// Where the header ends: behind the descriptors, or at the header size
// stated where they make no list; the file ends before it.
std::int64_t header_end(const TableFacts& facts);
bool ends_in_header(const TableFacts& facts);

// An intro whose version byte and its date or sizes cannot be believed, or
// whose date and both sizes cannot: then none of its bytes is evidence (its
// byte 29 names no code page, however like a mark it looks).
bool intro_is_lost(const TableFacts& facts);

// The records lie behind a 263-byte backlink.
inline bool behind_backlink(const TableFacts& facts)
{
    return facts.placement.found && facts.placement.start == RecordStart::backlink;
}

}  // namespace tabkit
