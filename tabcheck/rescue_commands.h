// The rescue that fits a table as the commands tabcheck prints, held as words:
// joined for the shell they make the printed lines, and taken as they are
// they make the argument vectors of the JSON report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verdict.h"

namespace tabkit {

enum class WordKind {
    plain,       // as it is: a program, an option, a number
    name,        // a file name: quoted for the shell
    count_mark,  // tabmend's "?"
    guess_mark,  // tabglean's "/?"
    sound,       // SOUND, the sound table the user brings
    known_count, // COUNT, the record count the user knows
};

struct CommandWord {
    WordKind kind;
    std::string text;
};

struct RescueCommand {
    std::vector<CommandWord> words;
    bool appends_marker = false;  // printf '\032' >> NAME: the one word is the name
};

// The commands in the order tabcheck prints them, in four groups.
struct RescueCommands {
    std::vector<RescueCommand> one_step;          // tabrescue from the table's own evidence
    std::vector<RescueCommand> by_hand;           // tabglean, tabmend, the cut
    std::vector<RescueCommand> one_step_sound;    // tabrescue with SOUND
    std::vector<RescueCommand> by_hand_sound;     // tabmend with SOUND, the cut
    std::vector<RescueCommand> files_beside;      // tabrescue for the memo file, the index flag
    bool cut = false;                             // a partial record to cut off, to cut_size bytes
    std::int64_t cut_size = 0;
};

// Each command of a rescue, built here once: tabcheck's page prints it as
// shell_line gives it, the brief line and the JSON report take it as it is.
// The names are the files' own; shell_line quotes them.
CommandWord name_word(const std::string& name);
// The record count tabmend is given: the rescue's, or "?" where tabmend estimates it.
CommandWord count_word(const RescueChoice& rescue);
extern const CommandWord SOUND_WORD;   // SOUND, the sound table the user brings
extern const CommandWord ESTIMATE;     // tabmend's "?"
// tabrescue TABLE, or tabrescue --new-memo TABLE
RescueCommand one_step_command(const std::string& table, bool new_memo = false);
// tabrescue [--new-memo] TABLE SOUND
RescueCommand sound_command(const std::string& table, bool new_memo);
// tabmend TABLE GOOD COUNT, GOOD the header's source: the table, tabglean's output or SOUND
RescueCommand mend_command(const std::string& table, const CommandWord& good, const CommandWord& count);
// tabglean TABLE SALVAGE TYPE [/?]
RescueCommand glean_command(const std::string& table, const std::string& salvage, const RescueChoice& rescue);
// truncate -s SIZE TABLE, and the end-of-file marker appended
std::vector<RescueCommand> cut_commands(const std::string& table, std::int64_t size);

// `salvage`: the name of tabglean's output, as salvage_name() gives it.
RescueCommands rescue_commands(const std::string& table, const std::string& salvage, const RescueChoice& rescue);

// The command as tabcheck prints it for the host's shell.
std::string shell_line(const RescueCommand& command);

// The command as an argument vector: the names as they are (one that begins
// with "-" as "./-name", as the shell line has it), "?" and "/?" unquoted.
std::vector<std::string> argument_vector(const RescueCommand& command);

// The first command tabcheck prints, or none.
const RescueCommand* first_command(const RescueCommands& commands);

}  // namespace tabkit
