// What tabrescue prints of its plan and its outcome, and its one question.
#pragma once

#include <string>

#include "rescue_plan.h"

namespace tabkit {

// "verdict: sound" or "verdict: not sound", behind an empty line.
void print_verdict_line(bool sound);

// Each change: its offset, the bytes there and the bytes it gets, its reason.
void print_plan(const RescuePlan& plan);

// Why no plan is offered, and what may still rescue the table: the sound
// table's commands, or the next steps where nothing in it tells a rescue.
void print_no_rescue(const RescuePlan& plan, const std::string& table, const RescueChoice& rescue, bool sound_given);

// Asks on standard error, as the family's paging prompt does, so that the
// question reaches the person even where standard output goes to a pipe; a
// line from standard input, "y" or "Y" first, is a yes; anything else, the
// end of input included, is a no.
bool user_says_yes();

// What a run that changed nothing says last.
void print_nothing_changed(bool dry_run, bool asked);

// The verdict once the rescue is written, and how to take it back.
void print_rescued(bool sound, const std::string& undo, const std::string& table);

}  // namespace tabkit
