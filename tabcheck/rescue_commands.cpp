/*
 * Turns a chosen rescue into the commands that carry it out, and renders them for a shell or as
 * argument vectors. rescue_commands switches on the route, and the add_ helpers append to the
 * groups of RescueCommands in the order the commands are to be run. The files beside the table
 * come last, because that step looks at what the earlier groups hold. Words stay unquoted and
 * tagged with a WordKind until shell_line or argument_vector renders them, so each form settles
 * its quoting in one place.
 */
#include "rescue_commands.h"

#include "command_word.h"

namespace tabkit {

namespace {

CommandWord plain(std::string text)
{
    return CommandWord{WordKind::plain, std::move(text)};
}

const CommandWord COUNT_WORD{WordKind::known_count, "COUNT"};

RescueCommand command(std::vector<CommandWord> words)
{
    return RescueCommand{std::move(words), false};
}

CommandWord name(const std::string& text)
{
    return name_word(text);
}

// truncate and printf, where the shell has them; tabrescue cuts on Windows.
void add_cut(std::vector<RescueCommand>& commands, const std::string& table, const RescueChoice& rescue)
{
    // commands.cut is set in rescue_commands whatever the shell can do; where the shell cannot
    // cut, just the two commands are left out.
    if (rescue.cut && shell_cuts_files()) {
        for (RescueCommand& cut : cut_commands(table, rescue.cut_size)) {
            commands.push_back(std::move(cut));
        }
    }
}

void add_one_step(RescueCommands& commands, const std::string& table, const RescueChoice& rescue)
{
    if (rescue.one_step) {
        commands.one_step.push_back(one_step_command(table));
    }
}

// The sound table's rescue: tabrescue's, and tabmend's by hand where asked
// or where tabrescue would refuse for a missing memo file, then the cut.
void add_sound(RescueCommands& commands, const std::string& table, const RescueChoice& rescue,
               const CommandWord& count, bool by_hand_too)
{
    // Without the memo file, tabrescue's command is left out and tabmend's is given whatever
    // by_hand_too says, so each path adds at least one command.
    if (!rescue.memo_file_missing) {
        commands.one_step_sound.push_back(sound_command(table, false));
        if (!by_hand_too) {
            return;
        }
    }
    commands.by_hand_sound.push_back(mend_command(table, SOUND_WORD, count));
    add_cut(commands.by_hand_sound, table, rescue);
}

void add_salvage(RescueCommands& commands, const std::string& table, const std::string& salvage,
                 const RescueChoice& rescue)
{
    // tabglean writes the salvage file that tabmend then takes as its GOOD, and the cut follows
    // the mend, so the order of these steps matters.
    commands.by_hand.push_back(glean_command(table, salvage, rescue));
    commands.by_hand.push_back(mend_command(table, name(salvage), count_word(rescue)));
    add_cut(commands.by_hand, table, rescue);
    add_sound(commands, table, rescue, count_word(rescue), false);
}

// The ways out from the records themselves, as next_steps() names them.
void add_salvage_new(RescueCommands& commands, const std::string& table, const RescueChoice& rescue)
{
    if (rescue.salvage_keeps_records) {
        commands.one_step.push_back(command({plain("tabrescue"), plain("--salvage"), plain("NEW"), name(table)}));
    }
}

void add_sound_route(RescueCommands& commands, const std::string& table, const RescueChoice& rescue)
{
    switch (rescue.obstacle) {
    case Obstacle::descriptors_lost:
    case Obstacle::list_lost:
        // --rebuild goes in without a look at rescue.one_step, and the SOUND commands follow with
        // "?" as the count.
        commands.one_step.push_back(command({plain("tabrescue"), plain("--rebuild"), name(table)}));
        add_sound(commands, table, rescue, ESTIMATE, true);
        return;
    case Obstacle::descriptors_gone:
    case Obstacle::lines_up_nowhere:
    case Obstacle::lines_up_unsure:
    case Obstacle::ambiguous:
    case Obstacle::values_fail:
        // Nothing in the table tells a count: tabmend estimates it from SOUND's sizes.
        add_sound(commands, table, rescue, ESTIMATE, true);
        return;
    default: break;
    }
    // tabrescue from the table's own evidence first where it can; the sound table then as the other way.
    add_one_step(commands, table, rescue);
    // tabmend's command is added here where no one-step rescue stands, or where the memo file is
    // missing.
    add_sound(commands, table, rescue, count_word(rescue), !rescue.one_step);
}

// The next steps where the table's own evidence gives no rescue.
void add_next_steps(RescueCommands& commands, const std::string& table, const RescueChoice& rescue)
{
    // An obstacle without a case of its own adds nothing unless both marker_flag_mend and one_step
    // are set.
    switch (rescue.obstacle) {
    case Obstacle::out_of_step: add_salvage_new(commands, table, rescue); break;
    case Obstacle::damaged_records:
        add_salvage_new(commands, table, rescue);
        commands.one_step_sound.push_back(sound_command(table, false));
        break;
    case Obstacle::ends_in_header:
        commands.one_step_sound.push_back(sound_command(table, false));
        break;
    case Obstacle::marker_amid_records:
        // The table serves as its own GOOD, and COUNT stays a word for the user to replace with
        // the number.
        commands.by_hand.push_back(mend_command(table, name(table), COUNT_WORD));
        break;
    default:
        if (rescue.marker_flag_mend) {
            add_one_step(commands, table, rescue);
        }
        break;
    }
}

// The memo file made anew, or mended with the index flag, where tabcheck's
// advice on the files beside the table names tabrescue for it.
void add_files_beside(RescueCommands& commands, const std::string& table, const RescueChoice& rescue)
{
    // The route's commands must be in by now. add_sound leaves a SOUND command on each of its
    // paths, so the salvage and sound table routes make this true, and the second branch below is
    // left to the count route.
    const bool sound_named = !commands.one_step_sound.empty() || !commands.by_hand_sound.empty();
    if (rescue.memo_file_missing && rescue.new_memo_alone) {
        commands.files_beside.push_back(one_step_command(table, true));
    } else if (rescue.memo_file_missing && rescue.route != Route::none && !sound_named) {
        commands.files_beside.push_back(sound_command(table, true));
    }
    // Independent of the memo file's branches: with no route, a table can get both the --new-memo
    // command and this one.
    if (rescue.companion_mend && rescue.route == Route::none) {
        commands.files_beside.push_back(one_step_command(table));
    }
}

}  // namespace

// A const at namespace scope has internal linkage by itself; the extern declarations in the header
// are what let other files use these two.
const CommandWord SOUND_WORD{WordKind::sound, "SOUND"};
const CommandWord ESTIMATE{WordKind::count_mark, "?"};

CommandWord name_word(const std::string& name)
{
    return CommandWord{WordKind::name, name};
}

// The estimate wins over a known number: with count 1200 the word is "1200", but "?" if
// count_by_estimate is set.
CommandWord count_word(const RescueChoice& rescue)
{
    return rescue.count_by_estimate ? ESTIMATE : plain(std::to_string(rescue.count));
}

RescueCommand one_step_command(const std::string& table, bool new_memo)
{
    return new_memo ? command({plain("tabrescue"), plain("--new-memo"), name(table)})
                    : command({plain("tabrescue"), name(table)});
}

RescueCommand sound_command(const std::string& table, bool new_memo)
{
    // SOUND has to come last, so it is appended to the one-step form: tabrescue --new-memo TABLE
    // becomes tabrescue --new-memo TABLE SOUND.
    RescueCommand sound = one_step_command(table, new_memo);
    sound.words.push_back(SOUND_WORD);
    return sound;
}

RescueCommand mend_command(const std::string& table, const CommandWord& good, const CommandWord& count)
{
    return command({plain("tabmend"), name(table), good, count});
}

RescueCommand glean_command(const std::string& table, const std::string& salvage, const RescueChoice& rescue)
{
    RescueCommand glean = command({plain("tabglean"), name(table), name(salvage), plain(std::string(1, rescue.type_char))});
    // Type '2' gets no guess mark, even where rescue.guess is set.
    if (rescue.type_char != '2' && rescue.guess) {
        glean.words.push_back(CommandWord{WordKind::guess_mark, "/?"});
    }
    return glean;
}

std::vector<RescueCommand> cut_commands(const std::string& table, std::int64_t size)
{
    // The marker goes at the new end, so truncate must run first: with size 4096 the file is cut
    // to 4096 bytes and then grows to 4097. The second command holds the name as its one word,
    // which shell_line takes with front().
    return {command({plain("truncate"), plain("-s"), plain(std::to_string(size)), name(table)}),
            RescueCommand{{name(table)}, true}};
}

RescueCommands rescue_commands(const std::string& table, const std::string& salvage, const RescueChoice& rescue)
{
    RescueCommands commands;
    commands.cut = rescue.cut;
    commands.cut_size = rescue.cut_size;
    switch (rescue.route) {
    case Route::count:
        add_one_step(commands, table, rescue);
        // With the count already right there is no header to mend, so the way by hand is the cut
        // alone, or empty where there is nothing to cut.
        if (!rescue.count_right) {
            commands.by_hand.push_back(mend_command(table, name(table), count_word(rescue)));
        }
        add_cut(commands.by_hand, table, rescue);
        break;
    case Route::salvage:
        add_one_step(commands, table, rescue);
        add_salvage(commands, table, salvage, rescue);
        break;
    case Route::sound_table: add_sound_route(commands, table, rescue); break;
    case Route::none: add_next_steps(commands, table, rescue); break;
    }
    add_files_beside(commands, table, rescue);
    return commands;
}

std::string shell_line(const RescueCommand& command)
{
    if (command.appends_marker) {
        // Octal 032 is byte 26 (0x1A). The doubled backslash keeps the escape as text, for printf
        // to read.
        std::string line = "printf '\\032' >> ";
        return line.append(shell_word(command.words.front().text));
    }
    std::string line;
    for (const CommandWord& word : command.words) {
        if (!line.empty()) {
            line.push_back(' ');
        }
        // The two marks come from count_mark() and guess_mark() here, not from word.text;
        // argument_vector uses the text itself.
        switch (word.kind) {
        case WordKind::name: line.append(shell_word(word.text)); break;
        case WordKind::count_mark: line.append(count_mark()); break;
        case WordKind::guess_mark: line.append(guess_mark()); break;
        case WordKind::plain:
        case WordKind::sound:
        case WordKind::known_count: line.append(word.text); break;
        }
    }
    return line;
}

std::vector<std::string> argument_vector(const RescueCommand& command)
{
    std::vector<std::string> arguments;
    // sh takes the first argument after the script as $0, which is what the second "sh" is for;
    // the name that the loop below appends then lands in $1.
    if (command.appends_marker) {
        // The name goes in as $1, so that no byte of it is read as shell syntax.
        arguments = {"sh", "-c", "printf '\\032' >> \"$1\"", "sh"};
    }
    for (const CommandWord& word : command.words) {
        arguments.push_back(word.kind == WordKind::name ? argument_name(word.text) : word.text);
    }
    return arguments;
}

const RescueCommand* first_command(const RescueCommands& commands)
{
    // The groups are searched in the order they are printed. The pointer returned goes into
    // commands, so it holds only while that object lives and its groups are left unchanged.
    for (const std::vector<RescueCommand>* group :
         {&commands.one_step, &commands.by_hand, &commands.one_step_sound, &commands.by_hand_sound,
          &commands.files_beside}) {
        if (!group->empty()) {
            return &group->front();
        }
    }
    return nullptr;
}

}  // namespace tabkit
