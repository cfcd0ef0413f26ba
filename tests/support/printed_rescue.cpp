/*
 * Takes the repair commands out of tabcheck's printed report and runs them through sh.
 * printed_rescues cuts the text behind a "not sound" verdict into alternatives, each with its
 * commands and the answers to type. printed_rescue and printed_one_step choose among these by how
 * the first command begins, and run_printed_rescue runs the chosen commands in their printed
 * order.
 */
#include "printed_rescue.h"

#include <sstream>
#include <utility>

#include "table_fixture.h"

namespace tabkit::test {

namespace {

std::string with_programs(std::string command)
{
    // tabrescue asks only at a terminal: pasted here, it is told yes.
    for (const auto& [program, path] : {std::pair<std::string, std::string>{"tabmend ", tabmend_path()},
                                        {"tabglean ", tabglean_path()},
                                        {"tabrescue ", tabrescue_path() + " --yes"}}) {
        // The names end in a space so that only a whole word matches. That space is kept: "tabmend
        // T T '?'" becomes the built path followed by " T T '?'".
        if (command.rfind(program, 0) == 0) {
            return path + command.substr(program.size() - 1);
        }
    }
    return command;
}

}  // namespace

namespace {

// Every rescue printed, each begun anew by a line "\tor ...".
std::vector<PrintedRescue> printed_rescues(const std::string& tabcheck_out)
{
    // One empty rescue stands ready, so back() is valid before any "\tor" line is met.
    std::vector<PrintedRescue> rescues(1);
    const auto verdict = tabcheck_out.find("verdict: not sound");
    if (verdict == std::string::npos) {
        return {};
    }
    std::istringstream lines(tabcheck_out.substr(verdict));
    const std::string answer_line = "\t\t(answer Y for fields 1 to ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("\tor", 0) == 0) {
            rescues.emplace_back();
        } else if (line.rfind(answer_line, 0) == 0) {
            // stoi stops at the first character that is no digit. For "fields 1 to 3" the answers
            // become three "Y" lines and one "n" line. This branch must come before the next one,
            // since the answer line also starts with two tabs and would be taken for a command.
            const int fields = std::stoi(line.substr(answer_line.size()));
            for (int i = 0; i < fields; ++i) {
                rescues.back().answers += "Y\n";
            }
            rescues.back().answers += "n\n";
        } else if (line.rfind("\t\t", 0) == 0) {
            rescues.back().commands.push_back(line.substr(2));
        }
    }
    return rescues;
}

}  // namespace

PrintedRescue printed_rescue(const std::string& tabcheck_out)
{
    const std::vector<PrintedRescue> rescues = printed_rescues(tabcheck_out);
    for (const PrintedRescue& rescue : rescues) {
        if (!rescue.commands.empty() && rescue.commands[0].rfind("tabrescue ", 0) != 0) {
            return rescue;
        }
    }
    // None by hand: the sound table's rescue, tabrescue's own.
    for (const PrintedRescue& rescue : rescues) {
        const std::string& first = rescue.commands.empty() ? std::string() : rescue.commands[0];
        if (first.rfind("tabrescue ", 0) == 0 && first.ends_with(" SOUND")) {
            return rescue;
        }
    }
    return {};
}

std::string printed_one_step(const std::string& tabcheck_out)
{
    for (const PrintedRescue& rescue : printed_rescues(tabcheck_out)) {
        if (!rescue.commands.empty() && rescue.commands[0].rfind("tabrescue ", 0) == 0) {
            return rescue.commands[0];
        }
    }
    return {};
}

RunResult run_printed_rescue(const PrintedRescue& rescue, const std::string& directory,
                             const std::string& sound_name)
{
    RunResult last;
    // A rescue without commands counts as a success.
    last.status = 0;
    for (std::string command : rescue.commands) {
        // SOUND is replaced before the program names are, so a build path that holds this word is
        // left alone.
        if (const auto at = command.find("SOUND"); at != std::string::npos) {
            command.replace(at, 5, sound_name);
        }
        RunOptions options;
        // Each command gets the full answers from their start, not what an earlier command left
        // unread.
        options.input = rescue.answers;
        last = run_program("/bin/sh", {"-c", with_programs(command)}, directory, options);
        if (last.status != 0) {
            last.err = command + ": " + last.err;
            return last;
        }
    }
    return last;
}

}  // namespace tabkit::test
