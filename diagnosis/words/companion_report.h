// What tabcheck and tabrescue say of the files beside a table: the warnings
// and notes of their findings, and the advice lines that follow a verdict.
#pragma once

#include <string>
#include <vector>

#include "verdict.h"

namespace tabkit {

// "WARNING - ...", as the other warnings' lines, no line feed.
std::string companion_warning_line(const DamageFinding& f);

// The note's text, as the other notes' (without "note: ").
std::string companion_note_text(const NoteFinding& f);

// tabcheck's lines behind its advice (each whole, tabs and line feed
// included): the memo file to make, the files tabrescue mends, what no
// rescue brings back, the index files a rescue leaves stale. With
// `sound_named`, the advice before them names tabrescue with a sound table.
std::vector<std::string> companion_advice(const std::string& table, const Verdict& verdict, bool sound_named);

// The reason a stale index is worth a rebuild, for both programs.
std::string stale_index_text(const std::vector<std::string>& names);

}  // namespace tabkit
