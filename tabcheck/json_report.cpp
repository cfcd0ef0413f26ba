/*
 * Builds the JSON lines for a table, for a folder that could not be listed and for the whole run.
 * Each helper returns one value as finished JSON text, and json_table_line joins them into the
 * table's object. json_object and json_array take members that are JSON already, so text must pass
 * through json_string first, or it would stand in the line unquoted. What does not apply is given
 * as null and not left out, so a table's line has the same top-level members in every state.
 */
#include "json_report.h"

#include <vector>

#include "beside_files.h"
#include "finding_codes.h"
#include "finding_report.h"
#include "json_text.h"
#include "record_decoding.h"
#include "report.h"
#include "rescue_commands.h"
#include "table_kinds.h"
#include "undo_note.h"
#include "verdict_report.h"

namespace tabkit {

namespace {

// These strings are part of the output format: a program that reads the lines compares them, so
// changing one changes the format. The switch has no default, so a compiler that warns of
// unhandled enumerators points at a state added without a code.
const char* state_code(TableState state)
{
    switch (state) {
    case TableState::sound: return "sound";
    case TableState::not_sound: return "not_sound";
    case TableState::unreadable: return "unreadable";
    case TableState::not_a_table: return "not_a_table";
    case TableState::dbase7: return "dbase7";
    }
    return "";
}

const char* tail_code(RecordTail tail)
{
    switch (tail) {
    case RecordTail::nothing: return "nothing";
    case RecordTail::marker: return "end_of_file_marker";
    case RecordTail::partial: return "partial_record";
    }
    return "";
}

// For members where an empty text means there is nothing to tell: the reader gets null and need
// not test for "" as well.
std::string text_or_null(const std::string& text)
{
    return text.empty() ? JSON_NULL : json_string(text);
}

// The message and the name are joined with nothing between them, so the message must bring its own
// separator.
std::string problem_object(const FileProblem& problem)
{
    std::string text(problem.message);
    text.append(problem.name);
    return json_object({{"text", json_string(text)}, {"reason", text_or_null(reason_text(problem.error))}});
}

// The memo file's format follows from the version byte, while memo_fields comes from the
// descriptors. The two can disagree in a damaged table, and both are given as they are.
std::string kind_object(const TableFacts& facts)
{
    const IntroFields& intro = facts.intro;
    return json_object({
        {"layout", json_string(layout_name(intro.layout))},
        {"version_byte", json_number(intro.version)},
        {"version", json_string(version_kind_name(intro.version))},
        {"memo_fields", json_bool(facts.list.memo_fields)},
        {"memo_file", json_string(memo_format_code(memo_format_for_version(intro.version)))},
        {"backlink", json_bool(behind_backlink(facts))},
    });
}

// The intro's numbers are given unchanged, even where they are wrong; fields_object and
// found_object hold the figures to compare them with. A date that is not in the calendar, such as
// one with month 13, becomes null.
std::string stated_object(const TableFacts& facts)
{
    const IntroFields& intro = facts.intro;
    return json_object({
        {"record_count", json_number(intro.record_count)},
        {"header_size", json_number(intro.header_size)},
        {"record_size", json_number(intro.record_size)},
        {"last_updated", is_calendar_date(intro.date) ? json_string(date_text(intro.date)) : JSON_NULL},
        {"file_size", json_number(facts.file_size)},
    });
}

std::string fields_object(const TableFacts& facts)
{
    return json_object({
        {"descriptors", json_number(facts.list.fields)},
        {"whole", json_bool(facts.list.whole)},
        {"header_size", json_number(facts.list.end)},
        {"record_size", json_number(facts.list.record_size)},
    });
}

// The order of the tests matters: a placement that has a rival is "ambiguous" even if it is also
// marked certain, and "likely" is what remains when none of the others holds.
const char* certainty(const RecordPlacement& placement)
{
    return !placement.found      ? "none"
           : placement.ambiguous ? "ambiguous"
           : placement.certain   ? "certain"
                                 : "likely";
}

std::string found_object(const TableFacts& facts)
{
    const RecordPlacement& placement = facts.placement;
    const RecordWalk& walk = placement.walk;
    // The sizes and counts of a walk are given even when the records did not line up, as long as a
    // walk was made. Without one they would be plain zeros that look like findings, so they become
    // null.
    const bool walked = placement.walked || placement.found;
    const auto number = [walked](std::int64_t value) { return walked ? json_number(value) : JSON_NULL; };
    std::int64_t left_over = 0;
    // The field that holds the bytes left over depends on the tail: a partial record of 17 bytes
    // gives 17 from partial_size, while an end-of-file marker gives the number of bytes behind it.
    // With nothing left over the figure stays 0.
    if (walk.tail == RecordTail::partial) {
        left_over = walk.partial_size;
    } else if (walk.tail == RecordTail::marker) {
        left_over = walk.behind_marker;
    }
    // The start and the tail need more than a walk: the records must have lined up. Otherwise the
    // start is given as unknown and both tail members as null.
    const bool lined_up = placement.found;
    // as_stated needs both sizes to agree: a walk with 161 and 50 against a stated 162 and 50
    // gives false, and so does a table that was not walked. or_else holds the rival's sizes only
    // for an ambiguous placement.
    return json_object({
        {"certainty", json_string(certainty(placement))},
        {"header_size", number(walk.header_size)},
        {"record_size", number(walk.record_size)},
        {"as_stated", json_bool(walked && walk.header_size == facts.intro.header_size &&
                                walk.record_size == facts.intro.record_size)},
        {"start", json_string(record_start_code(lined_up ? placement.start : RecordStart::unknown))},
        {"records", number(walk.records)},
        {"deleted", number(walk.deleted)},
        {"odd_flags", number(walk.odd)},
        {"left_over", lined_up ? json_string(tail_code(walk.tail)) : JSON_NULL},
        {"left_over_bytes", lined_up ? json_number(left_over) : JSON_NULL},
        {"values_checked", json_number(placement.values.checked)},
        {"values_parsed", json_number(placement.values.parsed)},
        {"or_else", placement.ambiguous ? json_object({{"header_size", json_number(placement.rival.walk.header_size)},
                                                       {"record_size", json_number(placement.rival.walk.record_size)}})
                                        : JSON_NULL},
    });
}

// Damages come first, then code page warnings. The latter share one type, so a flag in it decides
// whether the code blames the .cpg file or the table's own mark.
std::string findings_array(const Verdict& verdict)
{
    std::vector<std::string> items;
    for (const DamageFinding& damage : verdict.damages) {
        items.push_back(
            json_object({{"code", json_string(damage_code(damage.kind))}, {"text", json_string(warning_text(damage))}}));
    }
    for (const CodePageWarning& warning : verdict.code_page_warnings) {
        items.push_back(json_object({{"code", json_string(warning.code_page_file ? "code_page_file_contradicted"
                                                                                 : "code_page_contradicted")},
                                     {"text", json_string(code_page_warning_text(warning))}}));
    }
    return json_array(items);
}

// Page number 0 stands for no page here, so it must not reach code_page_label.
std::string page_or_null(unsigned code_page)
{
    return code_page == 0 ? JSON_NULL : json_string(code_page_label(code_page));
}

// The page byte 29 and the .cpg name, the one the text tells, and the one the text is read by.
std::string code_page_object(const TableFacts& facts)
{
    const ToldCodePage& told = facts.told_page;
    std::vector<std::string> pages;
    // The text may fit several pages, so they are listed as an array, in the order they were
    // found.
    for (const unsigned page : told.pages) {
        pages.push_back(json_string(code_page_label(page)));
    }
    const TextEncoding encoding = table_text_encoding(facts);
    const bool iii_iv = facts.intro.layout == TableLayout::III_IV;
    const std::uint8_t mark = driver_mark(facts);
    // The Macintosh pages have a name and no number.
    const bool driver_names = mark != 0 && !code_page_name(mark).empty();
    // Three cases: no name gives null, a page with a number gives its label, and a page without a
    // number gives its name. Testing only the number would turn the Macintosh pages into null.
    const std::string driver_page = !driver_names               ? JSON_NULL
                                    : driver_code_page(facts) != 0 ? json_string(code_page_label(driver_code_page(facts)))
                                                                   : json_string(code_page_name(mark));
    // Names the source of the encoding in falling order of rank: the text, byte 29, the .cpg file.
    // table_text_encoding makes the choice itself and this only tells the reason, so a change of
    // rank there has to be followed here.
    const char* read_by = encoding.told                      ? "text"
                          : driver_names                     ? "byte_29"
                          : code_page_file_page(facts) != 0 ? "code_page_file"
                                                             : nullptr;
    std::string read_as = JSON_NULL;
    // The fields of the encoding are tried in turn: UTF-8, a page with a number, a page with only
    // a name, a double-byte page. The page pointer may be null and is tested before each use; if
    // nothing is set, read_as stays null.
    if (encoding.utf8) {
        read_as = json_string(code_page_label(UTF8_CODE_PAGE));
    } else if (encoding.page != nullptr && encoding.page->code_page != 0) {
        read_as = json_string(code_page_label(encoding.page->code_page));
    } else if (encoding.page != nullptr) {
        read_as = json_string(encoding.page->name);
    } else if (encoding.double_byte != 0) {
        read_as = json_string(code_page_label(encoding.double_byte));
    }
    // byte_29 is the stored byte, whatever it is worth, while byte_29_names goes by driver_mark. A
    // II table has no such byte and gets null.
    return json_object({
        {"byte_29", iii_iv ? json_number(facts.intro_bytes[III_IV_LANGUAGE_DRIVER_BYTE]) : JSON_NULL},
        {"byte_29_names", driver_page},
        {"code_page_file_names", page_or_null(code_page_file_page(facts))},
        {"told", json_object({
                     {"certainty", json_string(certainty_code(told.certainty))},
                     {"pages", json_array(pages)},
                     {"letters", json_number(told.letters)},
                     {"text", json_string(told_text(told))},
                 })},
        {"read_as", read_as},
        {"read_by", read_by == nullptr ? JSON_NULL : json_string(read_by)},
    });
}

std::string notes_array(const TableJudgement& judged)
{
    std::vector<std::string> items;
    for (const NoteFinding& note : judged.verdict.notes) {
        items.push_back(json_object({{"code", json_string(note_code(note.kind))}, {"text", json_string(note_text(note))}}));
    }
    // The undo file is no finding of the verdict but a flag of the judgement, so its note is added
    // here, behind the others and with its code written out.
    if (judged.undo_beside) {
        items.push_back(
            json_object({{"code", json_string("undo_file")}, {"text", json_string(undo_beside_note(judged.name))}}));
    }
    return json_array(items);
}

// Each command is an array of its words, so a program can run it without a shell: a table name
// with a space in it stays one word and needs no quoting.
std::string commands_array(const std::vector<RescueCommand>& commands)
{
    std::vector<std::string> items;
    for (const RescueCommand& command : commands) {
        std::vector<std::string> words;
        for (const std::string& word : argument_vector(command)) {
            words.push_back(json_string(word));
        }
        items.push_back(json_array(words));
    }
    return json_array(items);
}

std::string rescue_object(const TableJudgement& judged)
{
    // Only a table that is not sound has a rescue; for the other states the whole member is null,
    // and the verdict's choice is not looked at.
    if (judged.state != TableState::not_sound) {
        return JSON_NULL;
    }
    const RescueChoice& rescue = judged.verdict.rescue;
    // The salvage name is made as in brief_check_line, so both outputs suggest the same file.
    const RescueCommands commands = rescue_commands(judged.name, salvage_name(judged.name), rescue);
    // tabglean asks of each slot where it does not guess: yes to the fields, no to the slot behind.
    const bool asks = rescue.route == Route::salvage && rescue.type_char != '2' && !rescue.guess;
    // glean_fields is the number of slots to answer yes to: with 12 the answers are twelve times
    // yes, then no. It is null where tabglean does not ask, and cut_to is null where the commands
    // cut nothing, since a 0 there would read as a size.
    return json_object({
        {"route", json_string(route_code(rescue.route))},
        {"obstacle", rescue.obstacle == Obstacle::none ? JSON_NULL : json_string(obstacle_code(rescue.obstacle))},
        {"one_step", commands_array(commands.one_step)},
        {"by_hand", commands_array(commands.by_hand)},
        {"one_step_with_sound", commands_array(commands.one_step_sound)},
        {"by_hand_with_sound", commands_array(commands.by_hand_sound)},
        {"for_files_beside", commands_array(commands.files_beside)},
        {"glean_fields", asks ? json_number(rescue.fields) : JSON_NULL},
        {"cut_to", commands.cut ? json_number(commands.cut_size) : JSON_NULL},
        {"memo_file_missing", json_bool(rescue.memo_file_missing)},
    });
}

std::string beside_object(const TableJudgement& judged, FolderListing& listing)
{
    // This runs for a table in any state, so facts_read goes along with the facts.
    const std::vector<BesideFile> files = files_beside(judged.name, judged.facts, judged.facts_read, listing);
    std::vector<JsonMember> roles;
    // The outer loop goes over the roles and not the files, so each role has its member even when
    // no file fills it, and the files of a role keep the order files_beside gave them.
    for (const BesideRoleName& role : BESIDE_ROLES) {
        std::vector<std::string> items;
        for (const BesideFile& file : files) {
            if (file.role == role.role) {
                items.push_back(json_object({{"name", json_string(file.name)},
                                             {"format", file.format == nullptr ? JSON_NULL : json_string(file.format)}}));
            }
        }
        roles.emplace_back(role.code, json_array(items));
    }
    return json_object(roles);
}

std::string value_object(const RecordField& field, const FieldValue& value, std::span<const std::uint8_t> record,
                         const TextEncoding& encoding)
{
    // A value that does not read as its type is given as its bytes are, as the page shows it.
    const std::string bytes = decoded_text(value_or_bytes(field, value, record), encoding);
    // Null stands for a value that is blank and reads as its type. A blank one that does not read
    // keeps its bytes, with parses false, so the damage can be seen and is not taken for an empty
    // field.
    return json_object({
        {"field", json_string(field.name)},
        {"type", json_string(std::string(1, field.type))},
        {"value", value.blank && value.parses ? JSON_NULL : json_string(bytes)},
        {"parses", json_bool(value.parses)},
    });
}

std::string shown_object(const ShownRecords* records)
{
    // No records were asked for. Where they were asked for but none can be shown, the object is
    // still built and none_because tells why.
    if (records == nullptr) {
        return JSON_NULL;
    }
    std::vector<std::string> shown;
    for (const ShownRecord& record : records->shown) {
        const std::vector<FieldValue> values = decode_record(records->fields, record.bytes);
        std::vector<std::string> items;
        for (std::size_t k = 0; k < values.size(); ++k) {
            // The values are matched to the fields by position, so decode_record must give them in
            // the order of the fields and no more of them than there are fields.
            items.push_back(value_object(records->fields[k], values[k], record.bytes, records->encoding));
        }
        shown.push_back(json_object({
            {"record", json_number(record.number)},
            {"deleted", json_bool(record_deleted(record.bytes))},
            {"values", json_array(items)},
        }));
    }
    return json_object({
        {"none_because", text_or_null(std::string(records->none_because))},
        {"read_as_told", text_or_null(records->read_as)},
        {"shown", json_array(shown)},
    });
}

}  // namespace

// The listing is passed on to files_beside and is not const, so the caller must own it and keep it
// for the length of the call.
std::string json_table_line(const TableJudgement& judged, FolderListing& listing, const ShownRecords* records)
{
    // What a file that is no table would give as its sizes and kind is noise.
    const bool read = judged.state == TableState::sound || judged.state == TableState::not_sound;
    const TableFacts& facts = judged.facts;
    // The members that rest on the header and the records depend on `read`, and so do shown
    // records, even if the caller passes some. The rescue tests the state itself, and warnings,
    // notes and the files beside are given in every state.
    return json_object({
        {"type", json_string("table")},
        {"path", json_string(judged.name)},
        {"state", json_string(state_code(judged.state))},
        {"exit_status", json_number(state_status(judged.state))},
        {"problem", failed(judged.problem) ? problem_object(judged.problem) : JSON_NULL},
        {"not_a_table", text_or_null(judged.not_a_table)},
        {"kind", read ? kind_object(facts) : JSON_NULL},
        {"stated", read ? stated_object(facts) : JSON_NULL},
        {"fields", read ? fields_object(facts) : JSON_NULL},
        {"found", read ? found_object(facts) : JSON_NULL},
        {"code_page", read ? code_page_object(facts) : JSON_NULL},
        {"warnings", findings_array(judged.verdict)},
        {"notes", notes_array(judged)},
        {"rescue", rescue_object(judged)},
        {"beside", beside_object(judged, listing)},
        {"records_shown", read ? shown_object(records) : JSON_NULL},
    });
}

// A folder has no judgement to take a status from, so the 2 for what could not be checked is
// written out. The path is the problem's own name.
std::string json_folder_line(const FileProblem& problem)
{
    return json_object({
        {"type", json_string("folder")},
        {"path", json_string(problem.name)},
        {"state", json_string("unreadable")},
        {"exit_status", json_number(2)},
        {"problem", problem_object(problem)},
    });
}

// Folders are not among the tables: 5 sound, 2 not sound, 1 other and 1 folder give 8 tables and 1
// folder not listed. The exit status is the worst one met in the run.
std::string json_summary_line(const RunTally& tally)
{
    return json_object({
        {"type", json_string("summary")},
        {"tables", json_number(tally.sound + tally.not_sound + tally.other)},
        {"sound", json_number(tally.sound)},
        {"not_sound", json_number(tally.not_sound)},
        {"unreadable_or_not_tables", json_number(tally.other)},
        {"folders_not_listed", json_number(tally.folders)},
        {"exit_status", json_number(tally.worst)},
    });
}

}  // namespace tabkit
