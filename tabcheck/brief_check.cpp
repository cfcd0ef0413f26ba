#include "brief_check.h"

#include "brief_line.h"
#include "rescue_commands.h"
#include "verdict_report.h"

namespace tabkit {

std::string brief_check_line(const TableJudgement& judged)
{
    std::string line = brief_state(judged);
    if (judged.state != TableState::not_sound) {
        return line;
    }
    const RescueChoice& rescue = judged.verdict.rescue;
    const RescueCommands commands = rescue_commands(judged.name, salvage_name(judged.name), rescue);
    if (const RescueCommand* first = first_command(commands)) {
        return line.append("; rescue: ").append(shell_line(*first));
    }
    // Why none is sure is the page's to tell: the line stays one line.
    return line.append("; no sure rescue");
}

}  // namespace tabkit
