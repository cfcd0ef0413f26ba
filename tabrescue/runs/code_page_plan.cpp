/*
 * Plans and, when told to, applies a change of the code page a table names. Two places can name
 * it: byte 29 of the header and a .cpg file beside the table, and both are planned together so
 * that they do not disagree. set_code_page first refuses tables it cannot or should not mark, then
 * fills a RescuePlan with the byte change and a companion plan for the .cpg. For a real run,
 * access is checked before the plan is shown, and apply_when_told receives both sets of changes.
 */
#include "code_page_plan.h"

#include <algorithm>
#include <cstdio>

#include "code_page.h"
#include "command_word.h"
#include "companion_files.h"
#include "companion_writes.h"
#include "finding_report.h"
#include "fitted_lines.h"
#include "plan_run.h"
#include "platform.h"
#include "program_run.h"
#include "report.h"
#include "rescue_report.h"
#include "table_kinds.h"
#include "visible_text.h"
#include "write_access.h"

namespace tabkit {

namespace {

// What a .cpg says for the page, as GDAL writes it.
std::string code_page_file_text(unsigned code_page)
{
    std::string text = code_page_label(code_page);
    for (char& c : text) {
        // Shifts only the letters a to z, by 32 ('a' 97 becomes 'A' 65), so digits and hyphens
        // stay and the locale plays no part.
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    return text;
}

// A .cpg's bytes, small as it is; false where it cannot be read.
bool read_small_file(const std::string& name, ByteBlock& bytes)
{
    std::FILE* file = open_file(name.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    ByteBlock block(4096);
    const std::size_t got = std::fread(block.data(), 1, block.size(), file);
    // A full buffer may mean that more follows, so a file of 4096 bytes or more counts as not
    // read, and one of 4095 is the largest accepted. The caller then stops instead of rewriting a
    // file it holds only in part.
    const bool whole = std::ferror(file) == 0 && got < block.size();
    std::fclose(file);
    bytes.assign(block.begin(), block.begin() + static_cast<long>(got));
    return whole;
}

// The .cpg rewritten: what it holds now, up to its line's end, becomes the
// page's name; the line's end stays as it was.
FilePlan rewritten_code_page_file(const std::string& name, const ByteBlock& old, unsigned code_page)
{
    // Stops at the first CR or LF, or at the end of the file if there is none. For "1252\r\n" it
    // is 4, and the two bytes from there on are kept.
    std::size_t line_end = 0;
    while (line_end < old.size() && old[line_end] != '\r' && old[line_end] != '\n') {
        ++line_end;
    }
    const std::string text = code_page_file_text(code_page);
    ByteBlock now(text.begin(), text.end());
    now.insert(now.end(), old.begin() + static_cast<long>(line_end), old.end());
    // The flag is false and the size is the current one because the file exists; the plan for a
    // new .cpg has true and 0 instead.
    FilePlan plan{name, false, static_cast<std::int64_t>(old.size()), {}};
    // Appended piece by piece: GCC 12 takes "..." + a string for an overlapping copy.
    std::string reason = "\"";
    reason.append(old.begin(), old.begin() + static_cast<long>(line_end));
    reason.append("\" -> \"").append(text).append("\": code page ").append(code_page_label(code_page)).append(", as asked");
    // The length both versions share is overwritten in place, and only the difference is appended
    // or removed. Going from 6 bytes to 8 overwrites bytes 0 to 5 and appends 2 at offset 6; going
    // from 8 to 6 removes the 2 at offset 6.
    const std::size_t common = std::min(old.size(), now.size());
    if (!std::equal(old.begin(), old.begin() + static_cast<long>(common), now.begin())) {
        plan.changes.push_back({0, ByteBlock(old.begin(), old.begin() + static_cast<long>(common)),
                                ByteBlock(now.begin(), now.begin() + static_cast<long>(common)), reason, {}});
    }
    // If the shared part is already right, this is the only change and has to carry the full
    // reason. If both versions are equal, no branch adds anything and the plan stays empty.
    if (old.size() > now.size()) {
        plan.changes.push_back({static_cast<std::int64_t>(common), ByteBlock(old.begin() + static_cast<long>(common), old.end()),
                                {}, plan.changes.empty() ? reason : "the rest of the .cpg", {}});
    } else if (now.size() > old.size()) {
        plan.changes.push_back({static_cast<std::int64_t>(common), {},
                                ByteBlock(now.begin() + static_cast<long>(common), now.end()),
                                plan.changes.empty() ? reason : "the rest of the .cpg", {}});
    }
    return plan;
}

// What readers do with the table once the plan is applied.
std::string readers_then(unsigned code_page, bool has_mark, bool code_page_file)
{
    const std::string page = code_page_label(code_page);
    // Tested first because a page without a mark can be told by the .cpg alone, whether that file
    // was there before or is made by this plan.
    if (!has_mark) {
        return "Byte 29 has no mark for " + page + ": readers that take the .cpg (GDAL, QGIS) then read the text as " +
               page + "; those that go by byte 29 alone (dbfread, python3-dbf) are to be told it.";
    }
    if (code_page_file) {
        return "Readers that go by byte 29 (dbfread, python3-dbf) and those that take the .cpg first (GDAL, QGIS) "
               "then read the text as " + page + ".";
    }
    return "Readers that go by byte 29 (dbfread, python3-dbf, and GDAL where no .cpg lies beside the table) then "
           "read the text as " + page + ".";
}

}  // namespace

// The refusals come before anything is planned, and their order counts: the layout is settled
// before byte 29 is used, and soundness before the text is judged. An existing .cpg that cannot be
// read also ends the run before any file is changed.
int set_code_page(FilePair& files, const Command& command, const std::string& undo, const JudgedTable& judged)
{
    const TableFacts& facts = judged.facts;
    unsigned code_page = 0;
    // The result is not looked at because read_options has already refused a name this function
    // does not know.
    code_page_of_name(command.code_page, code_page);
    const std::string page = code_page_label(code_page);
    if (facts.intro.layout != TableLayout::III_IV) {
        fatal("Unable to set the code page of a dBASE II table, which has no byte for it -> ", command.table);
    }
    if (!is_sound(judged.verdict)) {
        fatal_with_detail("Unable to set the code page of a table that is not sound -> ", command.table,
                          "tabrescue " + shell_word(command.table) + " rescues it first");
    }
    // --force skips this test alone; a dBASE II table or one that is not sound is refused even
    // with it.
    if (!command.force && text_contradicts_page(facts.text, facts.told_page, code_page)) {
        // The records' own letters say otherwise: the user asks again, knowing it.
        const std::string said = "its text reads as " + told_text(facts.told_page) + "; tabrescue --code-page " +
                                 shell_word(command.code_page) +
                                 " --force " + shell_word(command.table) + " sets it all the same";
        fatal_with_detail("Unable to set code page " + page + ", which the text contradicts -> ", command.table, said);
    }
    // Starts at 0, the byte planned when the page has no mark, so that byte 29 does not go on
    // naming another page.
    std::uint8_t mark = 0;
    const bool has_mark = mark_of_code_page(code_page, mark);
    RescuePlan plan;
    const std::uint8_t driver = judged.head[III_IV_LANGUAGE_DRIVER_BYTE];
    set_bytes(plan.changes, judged.head, III_IV_LANGUAGE_DRIVER_BYTE, {mark},
              "language driver " + byte_in_hex(driver) + " -> " + byte_in_hex(mark) + ": " +
                  (has_mark ? code_page_name(mark) + ", as asked"
                            : "no mark stands for " + page + ", and one for another page would mislead readers"));
    const std::string& cpg = facts.companions.code_page_file;
    // An existing .cpg is brought into line even when byte 29 can hold the mark, since readers
    // that take the .cpg first would otherwise go on using the old page.
    if (!cpg.empty()) {
        ByteBlock old;
        if (!read_small_file(cpg, old)) {
            fatal("Unable to read the code page file -> ", cpg);
        }
        FilePlan file = rewritten_code_page_file(cpg, old, code_page);
        // A .cpg that already names the page yields no changes and is left out, so that it does
        // not count as something to apply.
        if (!file.changes.empty()) {
            plan.companion_plans.push_back(file);
        }
    } else if (!has_mark) {
        // With neither a mark nor a .cpg, nothing would tell the page, so a new file is planned,
        // written without a line end.
        const std::string name = companion_name(command.table, ".cpg");
        const std::string text = code_page_file_text(code_page);
        plan.companion_plans.push_back(
            {name, true, 0, {{0, {}, ByteBlock(text.begin(), text.end()), "the code page, " + page + ", as asked", {}}}});
    }
    print_verdict_line(true);
    if (!has_changes(plan)) {
        std::printf("\tNothing to change: the table names %s already.\n", page.c_str());
        return finish_run(files, 0);
    }
    // A dry run skips both steps, so it can show the plan for a table the user may not write to.
    if (command.mode != Mode::dry_run) {
        // No plan is offered that the run could not apply.
        open_for_rescue(files, command.table, undo);
        check_companion_access(plan.companion_plans);
    }
    print_plan(plan);
    // The last argument is true if a .cpg will lie beside the table afterwards: one is there
    // already, or the page has no mark and one is made.
    std::fputs(fitted_lines(readers_then(code_page, has_mark, !cpg.empty() || !has_mark), "\t", "\t").c_str(), stdout);
    return apply_when_told(files, command, undo, facts.file_size, plan.changes, plan.companion_plans);
}

}  // namespace tabkit
