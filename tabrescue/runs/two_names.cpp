#include "two_names.h"

#include "file_pair.h"
#include "folder_listing.h"
#include "progress_line.h"
#include "sound_table.h"
#include "table_judgement.h"
#include "table_source.h"

namespace tabkit {

namespace {

// Why a judged table is no sound table; empty where it is one.
std::string state_words(const TableJudgement& judged)
{
    switch (judged.state) {
    case TableState::sound: return "";
    case TableState::not_sound: return judged.name + " is not sound";
    case TableState::unreadable: return judged.name + " cannot be read";
    case TableState::not_a_table: return judged.name + " is no dBASE table";
    case TableState::dbase7: return judged.name + " is a dBASE 7 table";
    }
    return "";
}

std::string misfit_words(SoundMisfit misfit, const SoundTable& sound, const std::string& table)
{
    switch (misfit) {
    case SoundMisfit::none: return "";
    case SoundMisfit::not_sound: return sound.name + " is not sound";
    case SoundMisfit::fields_differ:
        return "the fields of " + sound.name + " are not those of " + table + ": " + sound.differing.front();
    case SoundMisfit::no_record_size: return "the record size of " + sound.name + " is 0";
    case SoundMisfit::sizes_misfit:
        return "the sizes of " + sound.name + " do not fit where the records of " + table + " lie";
    case SoundMisfit::values_fail: return "the values of " + table + " do not parse at the layout of " + sound.name;
    }
    return "";
}

}  // namespace

std::string no_sound_table_for(FilePair& files, const std::string& table, const std::string& second)
{
    ProgressLine progress;
    FolderListing listing;
    const TableJudgement partner = judge_table_file(files, second, progress, listing);
    close_files(files);
    // One not sound may still be a sound table: its memo file is the table's.
    if (partner.state != TableState::sound && partner.state != TableState::not_sound) {
        return state_words(partner);
    }
    TableJudgement judged = judge_table_file(files, table, progress, listing);
    if (!judged.facts_read || judged.state == TableState::dbase7) {
        close_files(files);
        return state_words(judged);
    }
    if (judged.state == TableState::not_a_table) {
        judged.verdict = judge_table(judged.facts);
    }
    FileProblem problem;
    TableSource source = file_source(files.damaged, table, judged.facts.file_size);
    const SoundTable sound = read_sound_table_noting(files, second, judged.facts, judged.verdict, source, problem);
    close_files(files);
    if (failed(problem)) {
        return second + " cannot be read";
    }
    if (judged.state == TableState::not_a_table) {
        // Named with its sound table: records at that layout make it a table,
        // else the run says it is none, as for a table and its sound table.
        return "";
    }
    return misfit_words(sound_misfit(sound, judged.head.size()), sound, table);
}

}  // namespace tabkit
