#include "salvage_run.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "command_word.h"
#include "damaged_stretches.h"
#include "file_pair.h"
#include "file_problem.h"
#include "fitted_lines.h"
#include "json_text.h"
#include "finding_report.h"
#include "memo_file.h"
#include "platform.h"
#include "program_run.h"
#include "report.h"
#include "rescue_plan.h"
#include "rejects_file.h"
#include "rescue_report.h"
#include "sound_table.h"
#include "table_head.h"
#include "table_source.h"

namespace tabkit {

namespace {

constexpr std::size_t COPY_BLOCK = std::size_t{1} << 20;

// The header the new table gets and the layout its records are read at.
struct SalvageHeader {
    bool found = false;
    std::string why_not;
    ByteBlock header;
    RecordLayout layout;
};

SalvageHeader salvage_header(FilePair& files, const Command& command, const JudgedTable& judged)
{
    SalvageHeader salvage;
    const TableFacts& facts = judged.facts;
    if (!command.sound.empty()) {
        TableSource source = file_source(files.damaged, command.table, facts.file_size);
        const SoundTable sound = read_sound_table(files, command.sound, facts, judged.verdict, source);
        if (!sound.judged_sound || sound.header.size() != sound.facts.intro.header_size) {
            salvage.why_not = "the sound table is not sound itself: tabcheck " + shell_word(sound.name) + " tells why";
            return salvage;
        }
        salvage.header = sound.header;
        salvage.layout = damaged_records_layout(sound.facts, sound.header);
        salvage.found = salvage.layout.found;
        salvage.why_not = "the sound table's records show no layout";
        return salvage;
    }
    salvage.layout = damaged_records_layout(facts, judged.head);
    if (!salvage.layout.found) {
        salvage.why_not = "the field list does not tell where the records lie; a sound table of the same "
                          "structure does: tabrescue --salvage " +
                          shell_word(command.salvage_to) + " " + shell_word(command.table) + " SOUND";
        return salvage;
    }
    const std::uint32_t header_size = salvage.layout.header_size;
    salvage.header.assign(judged.head.begin(), judged.head.begin() + header_size);
    // The header as the rescue would leave it, where one is sure; else it must agree with itself.
    const RescuePlan plan = plan_table_rescue(facts, judged.verdict, judged.head, {}, SoundTable{});
    const bool agrees = sizes_agree(facts.list, facts.intro.header_size, facts.intro.record_size) &&
                        facts.intro.header_size == header_size;
    if (plan.sure) {
        for (const Change& change : plan.changes) {
            if (is_overwrite(change) && change.offset + static_cast<std::int64_t>(change.new_bytes.size()) <= header_size) {
                std::copy(change.new_bytes.begin(), change.new_bytes.end(), salvage.header.begin() + change.offset);
            }
        }
    } else if (!agrees) {
        salvage.why_not = "the header does not agree with itself: " + plan.why_not;
        return salvage;
    }
    salvage.found = true;
    return salvage;
}

// Each file of a salvage is written under this name, put on the disk, and
// takes its own only once all of them are whole.
std::string partial_name(const std::string& name)
{
    return name + ".partial";
}

// The names a salvage into NEW writes: NEW.rejects, the memo copy where the
// table has a memo file, and NEW last.
struct SalvageNames {
    std::string to;
    std::string rejects;
    std::string memo;  // empty where there is no memo file to copy
};

[[noreturn]] void salvage_failed(const std::string& name, const SalvageNames& names, int error)
{
    for (const std::string& file : {names.to, names.rejects, names.memo}) {
        if (!file.empty()) {
            remove_file(partial_name(file).c_str());
        }
    }
    fatal_with_detail("Unable to write the salvage -> ", name, reason_text(error));
}

bool put(std::FILE* out, std::span<const std::uint8_t> bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

bool copy_bytes(TableSource& source, std::FILE* out, std::int64_t offset, std::int64_t length)
{
    std::vector<std::uint8_t> block;
    for (std::int64_t done = 0; done < length;) {
        block.resize(static_cast<std::size_t>(std::min<std::int64_t>(length - done, COPY_BLOCK)));
        if (!read_source(source, offset + done, block, "Unable to read records from -> ")) {
            fatal_problem(source.problem);
        }
        if (!put(out, block)) {
            return false;
        }
        done += static_cast<std::int64_t>(block.size());
    }
    return true;
}

bool close_on_disk(std::FILE* out)
{
    const bool flushed = flush_to_disk(out) == 0;
    return std::fclose(out) == 0 && flushed;
}

// A new file under its partial name, or the run ends, the partial files made before it removed.
std::FILE* create_partial(const std::string& name, const SalvageNames& names)
{
    std::FILE* out = create_new_file(partial_name(name).c_str());
    if (out == nullptr) {
        const int error = errno;
        for (const std::string& file : {names.to, names.rejects, names.memo}) {
            if (!file.empty() && file != name) {
                remove_file(partial_name(file).c_str());
            }
        }
        fatal_with_detail("Unable to create the salvage -> ", name, reason_text(error));
    }
    return out;
}

void write_new_table(TableSource& source, const SalvageNames& names, ByteBlock header, const RecordStretches& found)
{
    store_record_count(layout_from_version(header[VERSION_BYTE]), static_cast<std::int32_t>(found.kept_records),
                       HeaderRecord(header.data(), header.size()));
    std::FILE* out = create_partial(names.to, names);
    bool written = put(out, header);
    for (const KeptRun& run : found.kept) {
        written = written && copy_bytes(source, out, run.offset, run.count * static_cast<std::int64_t>(found.record_size));
    }
    const std::uint8_t marker[] = {EOF_MARKER};
    written = written && put(out, marker);
    if (!close_on_disk(out) || !written) {
        salvage_failed(names.to, names, errno);
    }
}

void salvage_rejects(TableSource& source, const SalvageNames& names, const RecordStretches& found)
{
    std::FILE* out = create_partial(names.rejects, names);
    const int error = write_rejects(source, found.stretches, found.record_size, out);
    if (error < 0) {
        fatal_problem(source.problem);
    }
    if (!close_on_disk(out) || error != 0) {
        salvage_failed(names.rejects, names, error != 0 ? error : errno);
    }
}

// The new table judged as tabcheck judges it; its findings printed.
bool new_table_sound(const std::string& name)
{
    FileProblem problem;
    std::FILE* table = open_table(name, "rb", problem);
    if (table == nullptr) {
        fatal_problem(problem);
    }
    std::int64_t size = 0;
    const std::vector<std::uint8_t> head = read_table_head(table, name, size, problem);
    if (failed(problem)) {
        std::fclose(table);
        fatal_problem(problem);
    }
    TableFacts facts = read_header_facts(head, size);
    TableSource source = file_source(table, name, size);
    find_records(source, head, facts);
    std::fclose(table);
    if (failed(source.problem)) {
        fatal_problem(source.problem);
    }
    const Verdict verdict = judge_table(facts);
    print_findings(verdict);
    return is_sound(verdict);
}

// The memo file the new table's memo fields point into: a copy of the
// table's, named after the new table as every file beside a table is
// (companion_name), as readers look for it.
std::string memo_copy_name(const std::string& salvage_to, const MemoFile& memo)
{
    std::string extension = memo.name.substr(memo.name.rfind('.'));
    for (char& c : extension) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return companion_name(salvage_to, extension.c_str());
}

void write_memo_copy(const SalvageNames& names, const MemoFile& memo)
{
    std::FILE* in = open_file(memo.name.c_str(), "rb");
    if (in == nullptr) {
        const int error = errno;
        salvage_failed(names.memo, names, error);
    }
    std::FILE* out = create_new_file(partial_name(names.memo).c_str());
    if (out == nullptr) {
        const int error = errno;
        std::fclose(in);
        salvage_failed(names.memo, names, error);
    }
    std::vector<std::uint8_t> block(COPY_BLOCK);
    bool written = true;
    std::size_t got = 0;
    while (written && (got = std::fread(block.data(), 1, block.size(), in)) > 0) {
        written = std::fwrite(block.data(), 1, got, out) == got;
    }
    written = written && std::ferror(in) == 0;
    std::fclose(in);
    if (!close_on_disk(out) || !written) {
        salvage_failed(names.memo, names, errno);
    }
}

// Every file whole on the disk under its partial name: each takes its own,
// NEW last, so that a NEW is never there without the rest of its salvage;
// then the folder goes to the disk, or the salvage has not happened.
void put_in_place(const SalvageNames& names, bool with_rejects)
{
    std::vector<std::string> order;
    if (with_rejects) {
        order.push_back(names.rejects);
    }
    if (!names.memo.empty()) {
        order.push_back(names.memo);
    }
    order.push_back(names.to);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (rename_without_replacing(partial_name(order[i]).c_str(), order[i].c_str()) != 0) {
            const int error = errno;
            // Those named already go back to none: without NEW they are no salvage.
            for (std::size_t j = 0; j < i; ++j) {
                remove_file(order[j].c_str());
            }
            salvage_failed(order[i], names, error);
        }
    }
    if (flush_folder_to_disk(names.to.c_str()) != 0) {
        const int error = errno;
        for (const std::string& name : order) {
            remove_file(name.c_str());
        }
        fatal_with_detail("Unable to write the salvage -> ", names.to, reason_text(error));
    }
}

}  // namespace

std::string rejects_name(const std::string& salvage_to)
{
    return salvage_to + ".rejects";
}

void refuse_existing_salvage(const Command& command)
{
    std::vector<std::string> names{command.salvage_to, rejects_name(command.salvage_to)};
    const MemoFile memo = find_memo_file(command.table);
    if (memo.format != MemoFormat::none) {
        names.push_back(memo_copy_name(command.salvage_to, memo));
    }
    for (const std::string& name : names) {
        if (file_exists(name.c_str())) {
            fatal_with_detail("Unable to salvage into a file that is there -> ", name, "");
        }
    }
    for (const std::string& name : names) {
        if (const std::string partial = partial_name(name); file_exists(partial.c_str())) {
            // Never removed unasked: it may be another run's, still being written.
            fatal_with_detail("Unable to salvage while a salvage cut off left a file -> ", partial,
                              "it holds no whole salvage: removing it lets this one be written");
        }
    }
}

namespace {

// The walk reads a field's type, offset and length, nothing else of it.
bool same_walk_fields(const std::vector<RecordField>& one, const std::vector<RecordField>& other)
{
    return std::equal(one.begin(), one.end(), other.begin(), other.end(), [](const RecordField& a, const RecordField& b) {
        return a.type == b.type && a.offset == b.offset && a.length == b.length;
    });
}

// The stretches the judgement walked, where it walked them at this layout
// (a large table is then read once); else walked here.
RecordStretches stretches_at(const JudgedTable& judged, const RecordLayout& layout, TableSource& source)
{
    const std::optional<RecordStretches>& walked = judged.facts.stretches;
    if (walked && walked->header_size == layout.header_size && walked->record_size == layout.record_size &&
        same_walk_fields(damaged_records_layout(judged.facts, judged.head).fields, layout.fields)) {
        return *walked;
    }
    return find_stretches(source, layout.header_size, layout.record_size, layout.fields,
                          judged.facts.intro.record_count);
}

}  // namespace

int salvage_table(FilePair& files, const Command& command, const JudgedTable& judged)
{
    print_verdict_line(is_sound(judged.verdict));
    const SalvageHeader salvage = salvage_header(files, command, judged);
    if (!salvage.found) {
        std::printf("\tNo salvage it is sure of: %s.\n", utf8_visible(salvage.why_not).c_str());
        return finish_run(files, 1);
    }
    const RecordLayout& layout = salvage.layout;
    TableSource source = file_source(files.damaged, command.table, judged.facts.file_size);
    const RecordStretches found = stretches_at(judged, layout, source);
    if (failed(source.problem)) {
        fatal_problem(source.problem);
    }
    std::printf("\n\tSalvage, at header size %u and record size %u ....\n", static_cast<unsigned>(layout.header_size),
                static_cast<unsigned>(layout.record_size));
    for (const std::string& line : stretch_lines(found)) {
        std::fputs(line.c_str(), stdout);
    }
    const std::string rejects = rejects_name(command.salvage_to);
    if (command.mode == Mode::dry_run) {
        std::fputs("\tDry run: nothing written.\n", stdout);
        return finish_run(files, 1);
    }
    const MemoFile memo = find_memo_file(command.table);
    const SalvageNames names{command.salvage_to, rejects,
                             memo.format != MemoFormat::none ? memo_copy_name(command.salvage_to, memo) : ""};
    std::printf("\tWriting %s ....\n", utf8_visible(command.salvage_to).c_str());
    write_new_table(source, names, salvage.header, found);
    if (!found.stretches.empty()) {
        std::printf("\tWriting %s ....\n", utf8_visible(rejects).c_str());
        salvage_rejects(source, names, found);
    }
    // The memo fields keep their block numbers: the new table needs the memo
    // file as it is, or readers refuse to open it. The check of the new table
    // below checks every block number against it.
    if (!names.memo.empty()) {
        std::printf("\tWriting %s ....\n", utf8_visible(names.memo).c_str());
        write_memo_copy(names, memo);
    }
    put_in_place(names, !found.stretches.empty());
    std::printf("\tChecking %s ....\n", utf8_visible(command.salvage_to).c_str());
    const bool sound = new_table_sound(command.salvage_to);
    print_verdict_line(sound);
    std::string kept = grouped(found.kept_records);
    kept.append(found.kept_records == 1 ? " record" : " records").append(" kept, ");
    kept.append(grouped(found.left_out_records)).append(" left out in ");
    kept.append(counted(static_cast<std::int64_t>(found.stretches.size()), "stretch", "stretches"));
    if (!found.stretches.empty()) {
        kept.append(": ").append(utf8_visible(rejects));
    }
    std::fputs(fitted_lines(kept, "\t", "\t").c_str(), stdout);
    return finish_run(files, sound ? 0 : 1);
}

}  // namespace tabkit
