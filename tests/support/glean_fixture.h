// Damaged tables and expected texts shared by the tabglean tests.
#pragma once

#include <string>
#include <vector>

#include "table_fixture.h"

namespace tabkit::test {

inline const std::string GLEAN_START = "\tReading damaged header ....\n\tSelecting fields ....\n";
inline const std::string QUESTION = "\tIs this a field? (Y/n) ";
inline const std::string PAGE_PROMPT = "Hit RETURN for more fields";
inline const std::string WRITING_INTRO = "\tWriting new header intro ....\n";

// The listing of the people table's slots; the fourth slot is the terminator
// and the first record.
inline const std::string PEOPLE_LINES[] = {
    "\t       1  NAME       C  10  0\n",
    "\t       2  AGE        N   3  0\n",
    "\t       3  BORN       D   8  0\n",
    "\t       4  (blank)       57 57\n",
};

// The three fields of the people table and its two records.
std::vector<Bytes> people_slots();
Bytes people_records();

// The people table, sound: header 129, record size 22, two records.
Bytes people_table();

// The listing lines of its three fields.
std::string people_listing();

// The paging prompt `count` times over.
std::string page_prompts(unsigned count);

// The people table with its 32-byte intro wrecked: three slots, terminator, records.
Bytes people_with_wrecked_intro();

// A listing line as the scan shows one slot.
std::string listing_line(unsigned number, const std::string& name, char type, unsigned length,
                         unsigned decimals);

// The summary that ends a complete run, behind the intro progress line.
std::string glean_summary(const std::string& name, const std::string& type,
                          unsigned header_size, unsigned total_fields, unsigned record_size);

// A header-only III/IV table as tabglean writes it: fixed date, count 0.
Bytes header_only3(const std::vector<Bytes>& slots);

}  // namespace tabkit::test
