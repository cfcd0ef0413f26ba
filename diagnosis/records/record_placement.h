// Where a table's records lie, told by the records themselves: every layout
// the stated sizes and the descriptors allow is walked (the deletion flag at
// every record start) and sampled (the values each field's type allows), and
// only a layout where flags and values agree, better than any other, is taken.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "descriptor_walk.h"
#include "record_fields.h"
#include "record_walk.h"
#include "table_layout.h"
#include "table_source.h"
#include "value_check.h"

namespace tabkit {

// Where the records begin, seen from the header terminator.
enum class RecordStart {
    unknown,     // no whole descriptor list to tell
    terminator,  // right behind it
    backlink,    // behind a 263-byte backlink
    gap,         // behind other bytes
};

// A layout the records were tried at.
struct LayoutTried {
    RecordWalk walk;
    ValueScore values;   // at it, where its flags line up
    bool wide = false;   // its record size counts character fields past 255
    bool fits = false;   // flags and values agree
    bool plausible = false;  // what lies between the terminator and the records is what writers put there
    // The stated sizes, which the descriptors bear out, and the stated count,
    // which the file's whole records bear out: values do not overrule it.
    bool every_fact_agrees = false;
    // The stated sizes, which the descriptors bear out, and the stated count
    // with whole records behind the header and part of one at the end: the
    // records as they were before the last one was cut (one more) or a new
    // one was begun (as many).
    bool facts_agree_but_the_end = false;
};

struct RecordPlacement {
    bool found = false;    // the records fit one layout, or two alike (ambiguous)
    bool certain = false;  // ... and nothing else explains them as well
    bool ambiguous = false;
    RecordWalk walk;       // there; or, when nothing fits, at the stated sizes
    bool walked = false;   // walk holds a walk (the stated sizes may allow none)
    RecordStart start = RecordStart::unknown;  // for the header size of walk
    bool wide = false;     // the records' size counts character fields past 255
    ValueScore values;     // the values sampled at walk's layout
    std::vector<LayoutTried> tried;  // every layout walked, the stated one first
    LayoutTried rival;     // where ambiguous: the other layout that fits as well
    // Bytes inserted inside the records: behind `out_of_step_record` (from 0)
    // they read in step `out_of_step_bytes` further on, and no partial record ends the file.
    std::int64_t out_of_step_bytes = 0;
    std::int64_t out_of_step_record = -1;
    // A marker at a record start with records behind it: no end of the records.
    bool marker_amid_records = false;
    // The record (from 0) whose deletion flag is an end-of-file marker, where
    // the stated count and the file's size both go on with whole records
    // whose values parse: the flag is the damage, and walk counts the records
    // through it. -1 for none.
    std::int64_t marker_flag_record = -1;
    // The bytes behind the last whole record end in a marker: no partial record
    // a cut leaves, but records that end elsewhere.
    bool leftover_ends_in_marker = false;
    // The flags line up at a fraction of the record size too, and the bytes
    // behind the last whole record are whole records of it: 0 for none.
    std::uint32_t finer_period = 0;
};

// Sizes that agree with a whole descriptor list: the header ends where the
// descriptors do, or a backlink behind them, or the NUL some writers put
// behind the terminator, and the records are 1 + the field lengths long
// (counted either way for character fields).
bool sizes_agree(const DescriptorList& list, std::uint32_t header_size, std::uint32_t record_size);

// Where records at `header_size` begin, seen from the list's terminator.
RecordStart record_start(const DescriptorList& list, std::uint32_t header_size);

// The bytes between the terminator and `header_size` are what a writer puts
// there: none, zeros, or a backlink of zeros or a path.
bool plausible_start(std::span<const std::uint8_t> head, const DescriptorList& list, std::uint32_t header_size);

// Tries every layout the stated sizes and the descriptors allow; `head` holds
// the table's first bytes.
RecordPlacement place_records(TableSource& source, std::span<const std::uint8_t> head, const DescriptorList& list,
                              TableLayout layout, std::uint32_t stated_header_size, std::uint32_t stated_record_size,
                              std::uint32_t stated_count);

}  // namespace tabkit
