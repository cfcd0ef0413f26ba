// What both tabcheck and tabrescue print of a table's records and findings:
// where the records lie, each damage as a warning on standard error, each
// note on standard output.
#pragma once

#include <cstdint>
#include <string>

#include "formatted_text.h"
#include "table_facts.h"
#include "verdict.h"

namespace tabkit {

// "2024-03-14", or "not a date (58 92 62)" where the bytes are none.
std::string date_text(TableDate date);

// The year a date's byte stands for: below 80 this century, else the last.
unsigned calendar_year(TableDate date);

// True where the three bytes are a day of the calendar.
bool is_calendar_date(TableDate date);

// A warning's text, without the "WARNING - " it is printed behind, and a
// note's, without its "note: ": as the brief line and the JSON report give them.
std::string warning_text(const DamageFinding& finding);
std::string note_text(const NoteFinding& finding);

// A code page warning's text, without its "WARNING - ".
std::string code_page_warning_text(const CodePageWarning& warning);

void print_records_part(const TableFacts& facts);
void print_findings(const Verdict& verdict);

}  // namespace tabkit
