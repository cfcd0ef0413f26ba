/*
 * Words what a rescue run tells its user: the verdict, the plan, the reason for no plan, the
 * question and the result. Reports go to standard output and only the question goes to standard
 * error. Names and reasons pass through utf8_visible before printing and names inside suggested
 * commands through shell_word, while fitted_lines breaks long text under a hanging indent.
 */
#include "rescue_report.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "answer_line.h"
#include "command_word.h"
#include "companion_report.h"
#include "finding_report.h"
#include "fitted_lines.h"
#include "json_text.h"
#include "next_steps.h"

namespace tabkit {

namespace {

// Up to 8 bytes in hex; a longer block by its first 4 and its size, so that
// a change of two blocks fits a line.
std::string bytes_text(const ByteBlock& bytes)
{
    std::string text;
    // Room for a space, two hex digits and the closing zero, the longest piece written per byte.
    char hex[4];
    // Eight bytes are shown in full; nine give the first four and then " ... (9 bytes)".
    const std::size_t shown = bytes.size() > 8 ? 4 : bytes.size();
    for (std::size_t i = 0; i < shown; ++i) {
        std::snprintf(hex, sizeof hex, "%s%02X", i == 0 ? "" : " ", static_cast<unsigned>(bytes[i]));
        text += hex;
    }
    if (bytes.size() > 8) {
        text += " ... (" + std::to_string(bytes.size()) + " bytes)";
    }
    return text;
}

void print_changes(const std::vector<Change>& changes)
{
    for (const Change& change : changes) {
        std::string what;
        // An empty side tells the kind of change: no new bytes is a removal, no old bytes an
        // append, and both present an overwrite, such as "03 -> 30".
        if (change.new_bytes.empty()) {
            what = "remove " + counted(static_cast<std::int64_t>(change.old_bytes.size()), "byte", "bytes");
        } else if (change.old_bytes.empty()) {
            what = "append " + bytes_text(change.new_bytes);
        } else {
            what = bytes_text(change.old_bytes) + " -> " + bytes_text(change.new_bytes);
        }
        const std::string at = "\t  at " + std::to_string(change.offset) + ": ";
        // A change that brings its own lines is told by its reason and those lines; the hex text
        // in `what` is then dropped.
        if (!change.shown.empty()) {
            std::fputs(fitted_lines(utf8_visible(change.reason), at, "\t\t").c_str(), stdout);
            for (const std::string& line : change.shown) {
                std::fputs(fitted_lines(line, "\t\t", "\t\t").c_str(), stdout);
            }
            continue;
        }
        std::fputs(fitted_lines(what, at, "\t\t").c_str(), stdout);
        std::fputs(fitted_lines(utf8_visible(change.reason), "\t\t", "\t\t").c_str(), stdout);
    }
}

}  // namespace

void print_verdict_line(bool sound)
{
    std::printf("\n\t        verdict: %s\n", sound ? "sound" : "not sound");
}

// Changes to the table come first, then the notes, then each companion file with its own changes,
// whose offsets count within that file. Stale indexes come last, and empty parts print nothing.
void print_plan(const RescuePlan& plan)
{
    std::fputs("\n\tRescue plan ....\n", stdout);
    print_changes(plan.changes);
    for (const std::string& note : plan.notes) {
        std::fputs(fitted_lines(note, "\t  ", "\t\t").c_str(), stdout);
    }
    for (const FilePlan& file : plan.companion_plans) {
        std::printf("\t%s %s:\n", file.made ? "make" : "in", utf8_visible(file.name).c_str());
        print_changes(file.changes);
    }
    if (!plan.stale_indexes.empty()) {
        std::fputs(fitted_lines(stale_index_text(plan.stale_indexes), "\t", "\t").c_str(), stdout);
    }
}

// Goes from the most specific advice to the most general and returns at the first that settles it,
// so the order of the tests matters: nothing to change, the plan's own way out, a sound table
// already tried, then the steps next_steps gives and a sound table still to be found.
void print_no_rescue(const RescuePlan& plan, const std::string& table, const RescueChoice& rescue, bool sound_given)
{
    const std::string word = shell_word(table);
    // The reason names files: no byte of a name drives the terminal.
    std::fputs(fitted_lines("No rescue it is sure of: " + (plan.sure ? std::string("nothing to change") : utf8_visible(plan.why_not)) + ".",
                            "\t", "\t")
                   .c_str(),
               stdout);
    // A sure plan gets here only for want of changes, so no advice follows.
    if (plan.sure) {
        return;
    }
    if (!plan.way_out.empty()) {
        // The files beside the table name their own way: an empty memo file, or what reads as it is.
        std::fputs(plan.way_out.c_str(), stdout);
        if (plan.way_out_names_sound) {
            std::fputs(SOUND_TABLE_ORIGIN, stdout);
        }
        return;
    }
    // Asking for a sound table would be idle when one was given. The one thing left to offer is a
    // run without it, and only where the table's own evidence is enough for a rescue in one step.
    if (sound_given) {
        if (rescue.one_step) {
            std::printf("\tWithout the sound table, from the table's own evidence:\n\t\ttabrescue %s\n", word.c_str());
        }
        return;
    }
    // The ways out from the records themselves (--salvage, --rebuild) first.
    std::fputs(next_steps(rescue, word).c_str(), stdout);
    // With no route to a rescue, what next_steps printed is all the advice there is; a sound table
    // is not suggested.
    if (rescue.route == Route::none) {
        return;
    }
    if (rescue.memo_file_missing) {
        // The sound table's version byte tells the kind of memo file to make.
        std::fputs(fitted_lines("A sound table of the same structure (SOUND) rescues it, with an empty memo file:",
                                "\t", "\t")
                       .c_str(),
                   stdout);
        std::printf("\t\ttabrescue --new-memo %s SOUND\n%s", word.c_str(), SOUND_TABLE_ORIGIN);
        return;
    }
    std::fputs(sound_table_steps("\tA sound table of the same structure (SOUND) can rescue it:\n", word).c_str(), stdout);
    // The way by hand is added only where the plan does not say that a sound table helps.
    if (!plan.sound_table_helps) {
        std::printf("\tor by hand: tabcheck %s prints the commands\n", word.c_str());
    }
}

// Only y or Y counts as consent; an empty line, other text or the end of input leaves the files as
// they are.
bool user_says_yes()
{
    // The plan first: where standard output is a pipe, it must not trail the question.
    std::fflush(stdout);
    std::fputs("\tApply these changes? (y/N) ", stderr);
    const int answer = read_answer_line();
    return answer == 'y' || answer == 'Y';
}

// A dry run is named first, whatever `asked` says. Without one, `asked` separates a user who
// declined from a run that had no terminal to ask on, which is pointed to --yes.
void print_nothing_changed(bool dry_run, bool asked)
{
    std::fputs(dry_run ? "\tDry run: nothing changed.\n"
               : asked ? "\tNothing changed.\n"
                       : "\tNothing changed: no terminal to ask on; --yes applies the plan.\n",
               stdout);
}

// The undo file is named whether or not the table came out sound, since going back may be wanted
// most when it did not.
void print_rescued(bool sound, const std::string& undo, const std::string& table)
{
    print_verdict_line(sound);
    std::string text = "The undo file ";
    text.append(utf8_visible(undo)).append(" keeps what was there: tabrescue --undo ").append(shell_word(table));
    std::fputs(fitted_lines(text, "\t", "\t").c_str(), stdout);
}

}  // namespace tabkit
