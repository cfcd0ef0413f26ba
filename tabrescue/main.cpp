// tabrescue: makes tabcheck's findings, turns the rescue they call for into a
// plan of byte changes, and applies it only when told, keeping every byte it
// overwrites or removes in an undo file first.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "apply_plan.h"
#include "command_word.h"
#include "finding_report.h"
#include "plan_report.h"
#include "platform.h"
#include "rescue_plan.h"
#include "table_facts.h"
#include "tool_frame.h"
#include "undo_file.h"
#include "verdict.h"

namespace {

constexpr tabkit::ProgramTexts TABRESCUE_TEXTS{
    "TABRESCUE",
    "TABRESCUE  Kestrow  v%s  %s\n-- Rescues damaged dBASE II/III/IV file headers, with an undo file\n",
    "100",
    "Dec 22 2026",
    "Usage:  TABRESCUE [--yes | --dry-run] Table [Sound table]\n"
    "        TABRESCUE --undo Table",
};

enum class Mode { ask, yes, dry_run, undo };

struct Command {
    Mode mode = Mode::ask;
    std::string table;
    std::string sound;  // empty: none given
};

Command read_command_line(int argc, char** argv)
{
    Command command;
    int at = 1;
    if (std::strcmp(argv[1], "--yes") == 0) {
        command.mode = Mode::yes;
        ++at;
    } else if (std::strcmp(argv[1], "--dry-run") == 0) {
        command.mode = Mode::dry_run;
        ++at;
    } else if (std::strcmp(argv[1], "--undo") == 0) {
        command.mode = Mode::undo;
        ++at;
    }
    if (at >= argc || (command.mode == Mode::undo && argc > at + 1)) {
        tabkit::fatal(TABRESCUE_TEXTS.usage, "");
    }
    command.table = tabkit::apply_default_extension(argv[at]);
    if (at + 1 < argc) {
        command.sound = tabkit::apply_default_extension(argv[at + 1]);
    }
    return command;
}

// A line from standard input, "y" or "Y" first; anything else, the end of
// input included, is a no.
bool user_says_yes()
{
    std::fputs("\tApply these changes? (y/N) ", stdout);
    const int answer = tabkit::read_answer_line();
    return answer == 'y' || answer == 'Y';
}

tabkit::SoundTable read_sound_table(const std::string& name, const tabkit::TableFacts& facts,
                                    const std::string& table_name)
{
    using namespace tabkit;
    SoundTable sound;
    sound.given = true;
    sound.name = name;
    files.partner = open_table(name, "rb");
    std::int64_t size = 0;
    const std::vector<std::uint8_t> head = read_table_head(files.partner, name, size);
    const TableFacts sound_facts = read_header_facts(head, size);
    sound.intro = sound_facts.intro;
    sound.list = sound_facts.list;
    if (sound.intro.header_size <= head.size()) {
        sound.header.assign(head.begin(), head.begin() + sound.intro.header_size);
    }
    const std::uint32_t header_size = sound.intro.header_size;
    const std::uint32_t record_size = sound.intro.record_size;
    if (record_size != 0 && header_size <= facts.file_size) {
        sound.records = walk_records(files.damaged, facts.file_size, header_size, record_size, false, table_name);
        sound.walked = true;
    }
    return sound;
}

// The bytes behind the last whole record, which a rescue may remove.
std::vector<std::uint8_t> read_behind(std::FILE* table, const std::string& name, const tabkit::RecordWalk& walk,
                                      std::int64_t file_size)
{
    using namespace tabkit;
    const std::int64_t end = records_end(walk);
    std::vector<std::uint8_t> behind;
    if (walk.tail == RecordTail::partial && end < file_size) {
        behind.resize(static_cast<std::size_t>(file_size - end));
        if (seek_file(table, end) != 0) {
            fatal("Unable to seek records in -> ", name);
        }
        read_or_fail(table, behind, "Unable to read records from -> ", name);
    }
    return behind;
}

// The findings tabcheck makes, from the table's start on.
tabkit::Verdict judge_file(const std::string& name, std::vector<std::uint8_t>& head, tabkit::TableFacts& facts)
{
    using namespace tabkit;
    std::int64_t file_size = 0;
    head = read_table_head(files.damaged, name, file_size);
    facts = read_header_facts(head, file_size);
    find_records(files.damaged, name, facts);
    const Verdict verdict = judge_table(facts);
    print_findings(verdict);
    return verdict;
}

int undo_rescue(const Command& command)
{
    using namespace tabkit;
    const std::string undo = undo_name(command.table);
    const UndoRecord record = read_undo_file(undo);
    files.damaged = open_table(command.table, "r+b");
    if (!table_holds_rescue(files.damaged, command.table, record)) {
        fatal("Unable to undo, the table has changed since the rescue -> ", command.table);
    }
    std::fputs("\tRestoring table ....\n", stdout);
    restore_table(files.damaged, command.table, record);
    std::error_code error;
    if (!std::filesystem::remove(undo, error)) {
        fatal("Unable to remove undo file -> ", undo);
    }
    std::printf("\tRestored %s as it was before the rescue\n", command.table.c_str());
    return finish_run(0);
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace tabkit;
    start_run(TABRESCUE_TEXTS, argc, argv, 1);
    const Command command = read_command_line(argc, argv);
    if (command.mode == Mode::undo) {
        return undo_rescue(command);
    }
    const std::string undo = undo_name(command.table);
    std::error_code error;
    if (std::filesystem::exists(undo, error)) {
        // An earlier rescue's undo file: the user decides about it first.
        fatal("Unable to rescue while an undo file is there -> ", undo);
    }
    files.damaged = open_table(command.table, "rb");
    std::fputs("\tReading table ....\n", stdout);
    std::vector<std::uint8_t> head;
    TableFacts facts;
    const Verdict verdict = judge_file(command.table, head, facts);
    const std::int64_t file_size = facts.file_size;

    SoundTable sound;
    if (!command.sound.empty() && !is_sound(verdict)) {
        sound = read_sound_table(command.sound, facts, command.table);
    }
    const RecordWalk& walk = sound.given && sound.walked ? sound.records : facts.placement.walk;
    const std::vector<std::uint8_t> behind =
        sound.given || facts.placement.found ? read_behind(files.damaged, command.table, walk, file_size)
                                             : std::vector<std::uint8_t>{};
    const RescuePlan plan = plan_table_rescue(facts, verdict, head, behind, sound);

    if (is_sound(verdict)) {
        std::fputs("\n\t        verdict: sound\n\tNothing to rescue.\n", stdout);
        return finish_run(0);
    }
    std::fputs("\n\t        verdict: not sound\n", stdout);
    if (!plan.sure || plan.changes.empty()) {
        std::printf("\tNo rescue it is sure of: %s.\n", plan.sure ? "nothing to change" : plan.why_not.c_str());
        if (plan.sound_table_helps) {
            std::printf("\tWith a sound table of the same structure: tabrescue %s SOUND\n"
                        "\tor by hand: tabmend %s SOUND %s\n",
                        shell_word(command.table).c_str(), shell_word(command.table).c_str(), count_mark().c_str());
        } else {
            std::printf("\tWhat tabglean or tabmend could try: tabcheck %s\n", shell_word(command.table).c_str());
        }
        return finish_run(1);
    }
    print_plan(plan);

    const bool apply = command.mode == Mode::yes ||
                       (command.mode == Mode::ask && is_terminal(stdin) && user_says_yes());
    if (!apply) {
        std::fputs(command.mode == Mode::dry_run ? "\tDry run: nothing changed.\n"
                   : is_terminal(stdin)          ? "\tNothing changed.\n"
                                                 : "\tNothing changed: no terminal to ask on; --yes applies the plan.\n",
                   stdout);
        return finish_run(1);
    }

    std::fclose(files.damaged);
    files.damaged = nullptr;
    files.damaged = open_table(command.table, "r+b");
    std::fputs("\tWriting undo file ....\n", stdout);
    write_undo_file(undo, UndoRecord{file_size, size_after(file_size, plan.changes), plan.changes});
    std::fputs("\tWriting rescue ....\n", stdout);
    apply_changes(files.damaged, command.table, undo, plan.changes);

    std::fputs("\tChecking again ....\n", stdout);
    std::vector<std::uint8_t> new_head;
    TableFacts after;
    const Verdict again = judge_file(command.table, new_head, after);
    std::printf("\n\t        verdict: %s\n", is_sound(again) ? "sound" : "not sound");
    std::printf("\tThe undo file %s keeps what was there: tabrescue --undo %s\n", undo.c_str(),
                shell_word(command.table).c_str());
    return finish_run(is_sound(again) ? 0 : 1);
}
