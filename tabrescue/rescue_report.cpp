/*
 * Words the rescue's results for the terminal: the verdict, the planned changes, the refusal or
 * the outcome. It decides nothing about the table and reads only the plan and flags passed in.
 * Reports go to stdout, while the question in user_says_yes goes to stderr and so stays visible
 * when stdout is redirected.
 */
#include "rescue_report.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "answer_line.h"
#include "command_word.h"
#include "finding_report.h"

namespace tabkit {

namespace {

// Up to 8 bytes in hex; a longer block by its first 8 and its size.
std::string bytes_text(const ByteBlock& bytes)
{
    std::string text;
    // Room for a separating space, two hex digits and the closing null.
    char hex[4];
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) {
        std::snprintf(hex, sizeof hex, "%s%02X", i == 0 ? "" : " ", static_cast<unsigned>(bytes[i]));
        text += hex;
    }
    if (bytes.size() > 8) {
        text += " ... (" + std::to_string(bytes.size()) + " bytes)";
    }
    return text;
}

}  // namespace

void print_verdict_line(bool sound)
{
    std::printf("\n\t        verdict: %s\n", sound ? "sound" : "not sound");
}

void print_plan(const RescuePlan& plan)
{
    std::fputs("\n\tRescue plan ....\n", stdout);
    for (const Change& change : plan.changes) {
        std::string what;
        // The empty side tells the kind of change: no new bytes is a removal, no old bytes an
        // append, and both present an overwrite. Seven old bytes and no new ones print as "remove
        // 7 bytes".
        if (change.new_bytes.empty()) {
            what = "remove " + counted(static_cast<std::int64_t>(change.old_bytes.size()), "byte", "bytes");
        } else if (change.old_bytes.empty()) {
            what = "append " + bytes_text(change.new_bytes);
        } else {
            what = bytes_text(change.old_bytes) + " -> " + bytes_text(change.new_bytes);
        }
        std::printf("\t  at %" PRId64 ": %s\n\t\t%s\n", change.offset, what.c_str(), change.reason.c_str());
    }
}

void print_no_rescue(const RescuePlan& plan, const std::string& table)
{
    const std::string word = shell_word(table);
    // A sure plan carries no why_not, so its reason is worded here.
    std::printf("\tNo rescue it is sure of: %s.\n", plan.sure ? "nothing to change" : plan.why_not.c_str());
    if (plan.sound_table_helps) {
        std::printf("\tWith a sound table of the same structure: tabrescue %s SOUND\n"
                    "\tor by hand: tabmend %s SOUND %s\n",
                    word.c_str(), word.c_str(), count_mark().c_str());
    } else {
        std::printf("\tWhat tabglean or tabmend could try: tabcheck %s\n", word.c_str());
    }
}

bool user_says_yes()
{
    std::fputs("\tApply these changes? (y/N) ", stderr);
    const int answer = read_answer_line();
    // Any answer other than y or Y counts as no, as the capital N in the prompt promises.
    return answer == 'y' || answer == 'Y';
}

void print_nothing_changed(bool dry_run, bool asked)
{
    // dry_run is tested first, so `asked` matters only for a real run.
    std::fputs(dry_run ? "\tDry run: nothing changed.\n"
               : asked ? "\tNothing changed.\n"
                       : "\tNothing changed: no terminal to ask on; --yes applies the plan.\n",
               stdout);
}

void print_rescued(bool sound, const std::string& undo, const std::string& table)
{
    print_verdict_line(sound);
    std::printf("\tThe undo file %s keeps what was there: tabrescue --undo %s\n", undo.c_str(),
                shell_word(table).c_str());
}

}  // namespace tabkit
