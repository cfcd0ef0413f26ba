#include "sound_table.h"

#include "file_pair.h"
#include "file_problem.h"
#include "table_head.h"

namespace tabkit {

SoundTable read_sound_table(const std::string& name, const TableFacts& facts, const std::string& table_name)
{
    SoundTable sound;
    sound.given = true;
    sound.name = name;
    FileProblem problem;
    files.partner = open_table(name, "rb", problem);
    std::int64_t size = 0;
    const std::vector<std::uint8_t> head =
        files.partner == nullptr ? std::vector<std::uint8_t>{} : read_table_head(files.partner, name, size, problem);
    if (failed(problem)) {
        fatal_problem(problem);
    }
    const TableFacts sound_facts = read_header_facts(head, size);
    sound.intro = sound_facts.intro;
    sound.list = sound_facts.list;
    if (sound.intro.header_size <= head.size()) {
        sound.header.assign(head.begin(), head.begin() + sound.intro.header_size);
    }
    const std::uint32_t header_size = sound.intro.header_size;
    const std::uint32_t record_size = sound.intro.record_size;
    if (record_size != 0 && header_size <= facts.file_size) {
        sound.records =
            walk_records(files.damaged, facts.file_size, header_size, record_size, false, table_name, problem);
        if (failed(problem)) {
            fatal_problem(problem);
        }
        sound.walked = true;
    }
    return sound;
}

}  // namespace tabkit
