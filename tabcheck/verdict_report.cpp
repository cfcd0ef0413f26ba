/*
 * Turns a verdict into the text on standard output: the lead, the commands of the rescue, the
 * companion files' advice and the call to check again. advice_for folds the rescue's route,
 * obstacle and flags into one Advice, and that value picks both the lead and the lines of
 * advice_lines, so a new kind has to be fitted into all three. The lines are gathered in Lines
 * before they are printed, because what follows them depends on whether they hold a command or
 * name a sound table.
 */
#include "verdict_report.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "command_word.h"
#include "companion_report.h"
#include "fitted_lines.h"
#include "formatted_text.h"
#include "next_steps.h"
#include "obstacle_text.h"
#include "rescue_commands.h"

namespace tabkit {

namespace {

// The kinds of advice tabcheck gives, one for each way a rescue goes.
enum class Advice {
    // Has neither a lead nor lines: print_verdict then goes from the verdict straight to the
    // companion files' advice.
    nothing,
    count,
    count_and_cut,
    cut_only,            // the count is right: only the partial record to cut
    salvage,
    salvage_header,      // the intro survived but for a byte or two, or the terminator is lost
    sound_table_only,    // the descriptors are gone
    sound_table_unsure,  // the records show no one header size
    sound_table_ambiguous,  // two layouts fit alike
    sound_table_foreign,    // the descriptors describe other records
    descriptor_restored,    // tabrescue restores a damaged descriptor from the values
    descriptor_damaged,     // only a sound table gives a damaged descriptor back
    salvage_blocked,     // tabglean cannot rebuild this header
    out_of_step,
    ends_in_header,
    damaged_records,
    marker_amid_records,
    marker_flag,         // tabrescue sets a deletion flag that is a marker amid the records
    marker_flag_undecided,
    rebuild,             // the first descriptors are lost: tabrescue --rebuild
    rebuild_list,        // every descriptor is lost: tabrescue --rebuild from the records alone
};

// print_lead hands each text to formatted with one argument, the obstacle's clause, so a lead has
// room for one %s and no other conversion.
struct Lead {
    Advice advice;
    const char* text;  // one paragraph, fitted to the terminal; %s: why tabglean cannot rebuild the header
};

// What tabcheck says first, before the commands.
constexpr Lead LEADS[] = {
    {Advice::count,
     "The header is sound but for its record count. Rescue it with:"},
    {Advice::count_and_cut,
     "The header is sound but for its record count, and a partial record ends the file. Rescue "
     "it with:"},
    {Advice::cut_only,
     "The header is sound; a partial record ends the file. Rescue it with:"},
    {Advice::salvage,
     "The field list survived, the table's first 32 bytes did not. Rescue it with:"},
    {Advice::salvage_header,
     "The field list survived; the rest of the header does not agree with them. Rescue it "
     "with:"},
    {Advice::sound_table_only,
     "The field list is gone too, so tabglean has nothing to salvage. Only a sound table "
     "of the same structure (SOUND) can rescue it:"},
    {Advice::sound_table_unsure,
     "The records show no one header size for certain, so no rescue is printed that lays them "
     "out anew. A sound table of the same structure (SOUND) can rescue it:"},
    {Advice::sound_table_ambiguous,
     "The records fit two layouts alike, so no rescue is printed that lays them out anew. A "
     "sound table of the same structure (SOUND) can rescue it:"},
    {Advice::sound_table_foreign,
     "The field list describes other records: their values do not parse. Only a sound "
     "table of the same structure (SOUND) can rescue it:"},
    {Advice::descriptor_restored,
     "A field's description is damaged; the records' values tell what it was. Rescue it with:"},
    {Advice::descriptor_damaged,
     "A field's description is damaged, and only a sound table of the same structure (SOUND) gives "
     "it back:"},
    {Advice::out_of_step,
     "The records go out of step inside the table, as where bytes are inserted or lost: no header rescue "
     "mends that, and no record is cut."},
    {Advice::salvage_blocked,
     "The field list survived, the table's first 32 bytes did not, but tabglean cannot rebuild this "
     "header: %s."},
    {Advice::damaged_records,
     "Some records are damaged, or they do not lie where the header says."},
    {Advice::rebuild,
     "The first fields of the field list are lost; the rest of it and the records survive."},
    {Advice::marker_flag,
     "The header is sound; a deletion flag is an end-of-file marker where the records go on. "
     "tabrescue sets it to a blank, a record in use, as the table's own application takes it, "
     "reading by the count:"},
    {Advice::rebuild_list,
     "The field list is lost, all of it; the records survive and tell how many there "
     "were."},
};

// The route is asked first, then the obstacle, then flags such as cut or one_step. For instance,
// Route::count with cut set and count_right unset gives count_and_cut; with both set it gives
// cut_only.
Advice advice_for(const RescueChoice& rescue)
{
    switch (rescue.route) {
    case Route::count:
        // count_right matters only where there is something to cut; without a cut this route is
        // Advice::count whatever it says.
        return rescue.cut ? (rescue.count_right ? Advice::cut_only : Advice::count_and_cut) : Advice::count;
    case Route::salvage: return rescue.intro_lost ? Advice::salvage : Advice::salvage_header;
    case Route::sound_table:
        switch (rescue.obstacle) {
        case Obstacle::descriptors_gone: return Advice::sound_table_only;
        case Obstacle::lines_up_nowhere:
        case Obstacle::lines_up_unsure: return Advice::sound_table_unsure;
        case Obstacle::ambiguous: return Advice::sound_table_ambiguous;
        case Obstacle::values_fail: return Advice::sound_table_foreign;
        // These two come in on the sound table's route but get the rebuild first; advice_lines
        // adds the sound table as the second way.
        case Obstacle::descriptors_lost: return Advice::rebuild;
        case Obstacle::list_lost: return Advice::rebuild_list;
        case Obstacle::descriptor_damaged:
            return rescue.one_step ? Advice::descriptor_restored : Advice::descriptor_damaged;
        // An obstacle not named above ends here, and the lead then prints its clause as the
        // reason. An obstacle added to the enum does the same until it gets a case.
        default: return Advice::salvage_blocked;
        }
    case Route::none:
        switch (rescue.obstacle) {
        case Obstacle::ends_in_header: return Advice::ends_in_header;
        case Obstacle::damaged_records: return Advice::damaged_records;
        case Obstacle::marker_amid_records: return Advice::marker_amid_records;
        case Obstacle::out_of_step: return Advice::out_of_step;
        case Obstacle::marker_flag_undecided: return Advice::marker_flag_undecided;
        // The mend of a deletion flag is looked at only when none of the obstacles above holds, so
        // an obstacle named there wins over marker_flag_mend.
        default: return rescue.marker_flag_mend ? Advice::marker_flag : Advice::nothing;
        }
    }
    return Advice::nothing;
}

// The lines of advice behind the lead: text lines and command lines.
struct Lines {
    std::vector<std::string> text;  // each line whole, its tabs and line feed included
    bool commands = false;          // a command to run is among them
    bool sound_table = false;       // they name a sound table (SOUND)

    void say(const std::string& line) { text.push_back(line); }
    void command(const std::string& line)
    {
        // The two tabs are more than layout: print_verdict knows a command among the companion
        // files' lines by the same two.
        text.push_back("\t\t" + line + "\n");
        commands = true;
    }
    // Takes a whole block of finished lines, as next_steps returns them. A block that is not empty
    // counts as holding a command; an empty one leaves `commands` as it was.
    void steps(const std::string& lines)
    {
        text.push_back(lines);
        commands = commands || !lines.empty();
    }
    void sentence(const std::string& body, const char* end)
    {
        // The end is joined on before the fitting, so that the line breaks are chosen for the
        // whole sentence and its last mark does not run over.
        text.push_back(fitted_lines(std::string(body).append(end), "\t", "\t"));
    }
};

// Comes behind the tabmend line where there is one: the header is mended first, then the file cut
// to cut_size.
void cut_lines(Lines& lines, const std::string& name, const RescueChoice& rescue)
{
    if (!rescue.cut) {
        return;
    }
    // Where the shell has no command for it, the cut is told in words, through say, which does not
    // set `commands`.
    if (!shell_cuts_files()) {
        lines.say("\t\t(then cut " + shell_word(name) + " to " + std::to_string(rescue.cut_size) +
                  " bytes\n\t\t and append the end-of-file marker, as tabrescue does)\n");
        return;
    }
    for (const RescueCommand& cut : cut_commands(name, rescue.cut_size)) {
        lines.command(shell_line(cut));
    }
}

// "tabrescue T" first where it can do the rescue alone, the rest then by hand.
void one_step_first(Lines& lines, const std::string& name, const RescueChoice& rescue)
{
    if (rescue.one_step) {
        lines.command(shell_line(one_step_command(name)));
        // Announces what the caller adds next, so a caller has to follow this call with the
        // commands by hand.
        lines.say("\tor by hand:\n");
    }
}

// The sound table's rescue: tabrescue's (with --new-memo where the memo file
// is missing), and tabmend's by hand where asked.
void sound_commands(Lines& lines, const std::string& name, const RescueChoice& rescue, const CommandWord& count,
                    bool by_hand_too)
{
    // Makes print_verdict add SOUND_TABLE_ORIGIN behind the lines, and is passed on to
    // companion_advice.
    lines.sound_table = true;
    // A missing memo file is made anew, empty, of the kind the sound table calls for.
    lines.command(shell_line(sound_command(name, rescue.memo_file_missing)));
    // salvage_commands, for one, passes false: it has already printed a tabmend line of its own.
    if (!by_hand_too) {
        return;
    }
    lines.say("\tor by hand:\n");
    lines.command(shell_line(mend_command(name, SOUND_WORD, count)));
    cut_lines(lines, name, rescue);
}

// The order of the two commands counts: tabglean is given the salvage name for its header, and
// tabmend then takes the header from that file. The sound table follows as another way, without a
// tabmend line.
void salvage_commands(Lines& lines, const std::string& name, const RescueChoice& rescue)
{
    const std::string salvage = salvage_name(name);
    lines.command(shell_line(glean_command(name, salvage, rescue)));
    // The answers to give at tabglean's questions: with 12 fields, Y for fields 1 to 12 and n for
    // field 13, which ends the list. Left out for type '2' and where `guess` is set.
    if (rescue.type_char != '2' && !rescue.guess) {
        lines.say("\t\t(answer Y for fields 1 to " + std::to_string(rescue.fields) + " and n for field " +
                  std::to_string(rescue.fields + 1U) + ")\n");
    }
    lines.command(shell_line(mend_command(name, name_word(salvage), count_word(rescue))));
    cut_lines(lines, name, rescue);
    lines.say("\tor, with a sound table of the same structure (SOUND) at hand:\n");
    sound_commands(lines, name, rescue, count_word(rescue), false);
}

// With one_step, tabrescue alone comes first and the sound table is the second choice; without it
// the sound table is the only way, so its tabmend line is printed too.
void salvage_blocked_commands(Lines& lines, const std::string& name, const RescueChoice& rescue)
{
    if (rescue.one_step) {
        lines.say("\ttabrescue rebuilds it from where the records lie:\n");
        lines.command(shell_line(one_step_command(name)));
        lines.say("\tor, with a sound table of the same structure (SOUND) at hand:\n");
        sound_commands(lines, name, rescue, count_word(rescue), false);
    } else {
        lines.say("\tA sound table of the same structure (SOUND) can rescue it:\n");
        sound_commands(lines, name, rescue, count_word(rescue), true);
    }
}

// Only builds the lines and prints nothing. Kinds without an entry in LEADS, such as
// ends_in_header, open with a sentence of their own here.
Lines advice_lines(Advice advice, const std::string& name, const RescueChoice& rescue)
{
    Lines lines;
    const std::string table = shell_word(name);
    switch (advice) {
    case Advice::count:
    case Advice::count_and_cut:
        one_step_first(lines, name, rescue);
        // The table stands as its own source of the header, where other rescues name SOUND or the
        // salvaged file: only the count in it is wrong.
        lines.command(shell_line(mend_command(name, name_word(name), count_word(rescue))));
        cut_lines(lines, name, rescue);
        break;
    case Advice::cut_only:
        // The count is right: tabmend would change nothing.
        one_step_first(lines, name, rescue);
        cut_lines(lines, name, rescue);
        break;
    case Advice::salvage:
    case Advice::salvage_header:
        one_step_first(lines, name, rescue);
        salvage_commands(lines, name, rescue);
        break;
    case Advice::descriptor_restored:
        // Needs no test of one_step: advice_for gives this kind only where it is set.
        lines.command(shell_line(one_step_command(name)));
        lines.say("\tor, with a sound table of the same structure (SOUND) at hand:\n");
        sound_commands(lines, name, rescue, count_word(rescue), false);
        break;
    case Advice::descriptor_damaged: sound_commands(lines, name, rescue, count_word(rescue), true); break;
    case Advice::sound_table_only:
    case Advice::sound_table_unsure:
    case Advice::sound_table_ambiguous:
    // The tabmend line gets ESTIMATE here, not count_word(rescue) as for a damaged descriptor.
    case Advice::sound_table_foreign: sound_commands(lines, name, rescue, ESTIMATE, true); break;
    case Advice::salvage_blocked: salvage_blocked_commands(lines, name, rescue); break;
    case Advice::rebuild:
    case Advice::rebuild_list:
        // next_steps takes the name as shell_word wrote it; the command builders take the plain
        // name.
        lines.steps(next_steps(rescue, table));
        lines.say("\tor, with a sound table of the same structure (SOUND) at hand:\n");
        sound_commands(lines, name, rescue, ESTIMATE, true);
        break;
    case Advice::ends_in_header:
        lines.sentence(as_sentence_start(obstacle_clause(Obstacle::ends_in_header)), ".");
        lines.steps(next_steps(rescue, table));
        break;
    case Advice::marker_amid_records:
        lines.sentence(as_sentence_start(obstacle_clause(Obstacle::marker_amid_records)),
                       ": nothing shows how many records the table holds, so no count is printed.");
        lines.steps(next_steps(rescue, table));
        break;
    case Advice::damaged_records: lines.steps(next_steps(rescue, table)); break;
    case Advice::marker_flag: lines.command(shell_line(one_step_command(name))); break;
    case Advice::marker_flag_undecided:
        // Adds no command, so the call to check again is left out unless the companion files'
        // advice brings one.
        lines.say(fitted_lines("A deletion flag is an end-of-file marker, and the table holds deleted records: "
                               "nothing tells whether that record was one of them, so no rescue is printed; "
                               "a backup tells it.",
                               "\t", "\t"));
        break;
    case Advice::out_of_step: lines.steps(next_steps(rescue, table)); break;
    case Advice::nothing: break;
    }
    return lines;
}

// Prints nothing for a kind that LEADS does not hold.
void print_lead(Advice advice, const RescueChoice& rescue)
{
    for (const Lead& lead : LEADS) {
        if (lead.advice == advice) {
            // The clause is passed with whichever lead matches, but only salvage_blocked's text
            // has the %s that shows it.
            const std::string text = formatted(lead.text, salvage_obstacle_clause(rescue.obstacle));
            std::fputs(fitted_lines(text, "\t", "\t").c_str(), stdout);
        }
    }
}

}  // namespace

// "data/ORDERS.DBF" gives "data/ORDERS_SALVAGE.DBF", in the same directory as the table.
std::string salvage_name(const std::string& table_name)
{
    const auto last_dot = table_name.rfind('.');
    const auto last_separator = table_name.find_last_of("/\\");
    // A dot counts only in the last part of the path and not as that part's first character:
    // "a.b/T" has its dot at 1 and its separator at 3, so it is kept whole and gives
    // "a.b/T_SALVAGE.DBF".
    const bool has_extension =
        last_dot != std::string::npos &&
        (last_separator == std::string::npos || last_dot > last_separator + 1);
    return (has_extension ? table_name.substr(0, last_dot) : table_name) + "_SALVAGE.DBF";
}

void print_verdict(const std::string& name, const Verdict& verdict)
{
    // A sound verdict ends here, without companion advice or a call to check again.
    if (is_sound(verdict)) {
        std::fputs("\n\t        verdict: sound\n", stdout);
        return;
    }
    std::fputs("\n\t        verdict: not sound\n", stdout);
    const RescueChoice& rescue = verdict.rescue;
    const Advice advice = advice_for(rescue);
    print_lead(advice, rescue);
    const Lines lines = advice_lines(advice, name, rescue);
    for (const std::string& line : lines.text) {
        std::fputs(line.c_str(), stdout);
    }
    if (lines.sound_table) {
        std::fputs(SOUND_TABLE_ORIGIN, stdout);
    }
    // Starts from the table's own commands; one command for a companion file is enough to set it
    // as well.
    bool commands = lines.commands;
    for (const std::string& line : companion_advice(name, verdict, lines.sound_table)) {
        std::fputs(line.c_str(), stdout);
        commands = commands || line.rfind("\t\t", 0) == 0;
    }
    // Asked before `commands`, so that even a printed command does not bring the call to check
    // again.
    if (only_lasting_damage(verdict)) {
        // What is left only a backup brings back: checking again would say the same.
        std::fputs("\tThe rest of the table reads as it is.\n", stdout);
        return;
    }
    // Checking again is a step only behind a rescue to check.
    if (commands) {
        std::printf("\tThen check again: tabcheck %s\n", shell_word(name).c_str());
    }
}

}  // namespace tabkit
