#include "brief_line.h"

#include <algorithm>

#include "finding_report.h"
#include "report.h"
#include "undo_note.h"

namespace tabkit {

namespace {

std::string notes_of(const TableJudgement& judged)
{
    std::string notes;
    for (const NoteFinding& note : judged.verdict.notes) {
        notes.append(notes.empty() ? "" : "; ").append(note_text(note));
    }
    if (judged.undo_beside) {
        notes.append(notes.empty() ? "" : "; ").append(undo_beside_note(judged.name));
    }
    return notes;
}

}  // namespace

std::string problem_words(const FileProblem& problem)
{
    std::string words(problem.message);
    if (const auto arrow = words.rfind(" -> "); arrow != std::string::npos) {
        words.erase(arrow);
    }
    // "Unable to read header from" reads as a clause without its last word.
    for (const char* word : {" from", " in", " on", " into", " to"}) {
        const std::string tail(word);
        if (words.size() > tail.size() && words.ends_with(tail)) {
            words.erase(words.size() - tail.size());
            break;
        }
    }
    const std::string reason = reason_text(problem.error);
    if (!reason.empty()) {
        words.append(": ").append(reason);
    }
    return words;
}

std::string brief_problem_line(const FileProblem& problem)
{
    std::string line = problem.name;
    return line.append(": unreadable: ").append(problem_words(problem));
}

std::string brief_state(const TableJudgement& judged)
{
    std::string line = judged.name;
    // The page the text is told in, where nothing names one.
    const std::string told = judged.facts_read && told_page_shown(judged.facts)
                                 ? "; text: " + told_text(judged.facts.told_page)
                                 : std::string();
    switch (judged.state) {
    case TableState::sound: {
        line.append(": sound");
        std::string warnings;
        for (const CodePageWarning& warning : judged.verdict.code_page_warnings) {
            warnings.append(warnings.empty() ? "" : "; ").append(code_page_warning_text(warning));
        }
        if (!warnings.empty()) {
            line.append(", with warnings: ").append(warnings);
        }
        const std::string notes = notes_of(judged);
        if (!notes.empty()) {
            line.append(warnings.empty() ? ", with notes: " : "; notes: ").append(notes);
        }
        line.append(told);
        break;
    }
    case TableState::not_sound:
        line.append(": not sound: ").append(warning_text(judged.verdict.damages.front())).append(told);
        break;
    case TableState::unreadable: line.append(": unreadable: ").append(problem_words(judged.problem)); break;
    case TableState::not_a_table:
        line.append(": not a dBASE table");
        if (!judged.not_a_table.empty()) {
            line.append(": ").append(judged.not_a_table);
        }
        break;
    case TableState::dbase7: line.append(": dBASE 7, not rescued here"); break;
    }
    return line;
}

void count_table(RunTally& tally, TableState state, int status)
{
    (state == TableState::sound ? tally.sound : state == TableState::not_sound ? tally.not_sound : tally.other) += 1;
    tally.worst = std::max(tally.worst, status);
}

std::string closing_line(const RunTally& tally)
{
    const std::int64_t tables = tally.sound + tally.not_sound + tally.other;
    std::string line = std::to_string(tables);
    line.append(tables == 1 ? " table: " : " tables: ");
    line.append(std::to_string(tally.sound)).append(" sound, ");
    line.append(std::to_string(tally.not_sound)).append(" not sound, ");
    line.append(std::to_string(tally.other)).append(" unreadable or not tables");
    return line;
}

}  // namespace tabkit
