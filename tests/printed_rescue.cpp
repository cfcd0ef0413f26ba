/*
 * Takes the commands that tabcheck prints for a damaged table out of its output and runs them as a
 * person would type them. The answers their questions need are gathered along the way and given to
 * each command as its input.
 */
#include "printed_rescue.h"

#include <sstream>
#include <utility>

#include "table_fixture.h"

namespace tabkit::test {

namespace {

std::string with_programs(std::string command)
{
    // The blank behind the name is part of the match and is kept: "tabmend A" becomes the
    // program's path followed by " A".
    for (const auto& [program, path] : {std::pair<std::string, std::string>{"tabmend ", tabmend_path()},
                                        {"tabglean ", tabglean_path()}}) {
        if (command.rfind(program, 0) == 0) {
            return path + command.substr(program.size() - 1);
        }
    }
    return command;
}

}  // namespace

PrintedRescue printed_rescue(const std::string& tabcheck_out)
{
    PrintedRescue rescue;
    const auto verdict = tabcheck_out.find("verdict: not sound");
    if (verdict == std::string::npos) {
        return rescue;
    }
    std::istringstream lines(tabcheck_out.substr(verdict));
    const std::string answer_line = "\t\t(answer Y for fields 1 to ";
    for (std::string line; std::getline(lines, line);) {
        // What follows "or," is another way to rescue the table; only the first way is taken.
        if (line.rfind("\tor,", 0) == 0) {
            break;
        }
        // Asked before the general case, since this line starts with two tabs as well. A 3 behind
        // the prefix gives three lines of Y and one n.
        if (line.rfind(answer_line, 0) == 0) {
            const int fields = std::stoi(line.substr(answer_line.size()));
            for (int i = 0; i < fields; ++i) {
                rescue.answers += "Y\n";
            }
            rescue.answers += "n\n";
        } else if (line.rfind("\t\t", 0) == 0) {
            rescue.commands.push_back(line.substr(2));
        }
    }
    return rescue;
}

RunResult run_printed_rescue(const PrintedRescue& rescue, const std::string& directory,
                             const std::string& sound_name)
{
    RunResult last;
    last.status = 0;
    for (std::string command : rescue.commands) {
        // Only the first SOUND in a command is replaced; 5 is the length of that word.
        if (const auto at = command.find("SOUND"); at != std::string::npos) {
            command.replace(at, 5, sound_name);
        }
        RunOptions options;
        options.input = rescue.answers;
        last = run_program("/bin/sh", {"-c", with_programs(command)}, directory, options);
        if (last.status != 0) {
            // The first command that fails ends the run, and its text is put before its errors so
            // that a test shows which one it was.
            last.err = command + ": " + last.err;
            return last;
        }
    }
    return last;
}

}  // namespace tabkit::test
