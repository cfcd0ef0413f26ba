/*
 * Turns what was found out about the files beside a table into one section of the report. The
 * lines are gathered in a vector first, and the heading is printed only if there is at least one,
 * so a table with nothing to tell gets no empty section. The values come from TableFacts, where
 * the memo check and the other results must be filled in before print_companions_part is called.
 */
#include "companion_part.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "companion_read.h"
#include "finding_report.h"
#include "index_files.h"
#include "json_text.h"

namespace tabkit {

namespace {

const char* memo_kind_name(MemoFormat format)
{
    switch (format) {
    case MemoFormat::dbt_iii: return "dBASE III";
    case MemoFormat::dbt_iv: return "dBASE IV";
    case MemoFormat::fpt: return "FoxPro";
    case MemoFormat::none: break;
    }
    return "none";
}

// The part's lines, printed once it is known that there are any.
using Lines = std::vector<std::string>;

// A tab, the 15 columns of the label, ": " and the ending zero take 19 of the 24 bytes. A label of
// up to 20 characters still fits; snprintf would cut a longer one.
void line(Lines& lines, const char* label, const std::string& text)
{
    char start[24];
    std::snprintf(start, sizeof start, "\t%15s: ", label);
    // Each value on one line, names and all: no byte of them drives the terminal.
    lines.push_back(std::string(start).append(utf8_visible(text)).append("\n"));
}

void memo_lines(const TableFacts& facts, Lines& lines)
{
    const MemoCheck& memo = facts.companions.memo;
    // Without a memo file the line names the file that was looked for, which depends on the
    // version as well as on the table's name.
    if (facts.memo.format == MemoFormat::none) {
        line(lines, "memo file", "none, " + expected_memo_name(facts.companions.table_name, facts.intro.version) + " looked for");
        return;
    }
    // A memo file that was not checked gives its name alone, as there are no header or pointer
    // figures to go with it.
    if (!memo.checked) {
        line(lines, "memo file", facts.memo.name);
        return;
    }
    line(lines, "memo file", memo.name + ", " + memo_kind_name(memo.format) + ", " + counted(memo.size, "byte", "bytes"));
    line(lines, "memo header", "next free block " + std::to_string(memo.next_free) + ", block size " +
                            std::to_string(memo.block_size));
    std::string pointers = grouped(memo.pointers);
    // Zero means there is no such block to tell of; 40 adds "the memos in use end before block 40"
    // behind the pointer count.
    if (memo.needed_next_free != 0) {
        pointers.append(", the memos in use end before block ").append(std::to_string(memo.needed_next_free));
    }
    line(lines, "memo pointers", pointers);
}

}  // namespace

void print_companions_part(const TableFacts& facts)
{
    const CompanionFacts& companions = facts.companions;
    Lines lines;
    // A table without memo fields gets no memo line at all, not even the one that says none was
    // found.
    if (facts.list.memo_fields) {
        memo_lines(facts, lines);
    }
    std::string indexes;
    for (const std::string& name : index_file_names(companions.files)) {
        indexes.append(indexes.empty() ? "" : ", ").append(name);
    }
    if (!indexes.empty()) {
        line(lines, "index files", indexes);
    }
    if (companions.shapes.found) {
        // A count is given only from a whole index; a damaged one is still named, so that the file
        // does not go unmentioned.
        line(lines, "shapes",
             companions.shapes.whole ? std::to_string(companions.shapes.shapes) + " in " + companions.shapes.name
                                     : companions.shapes.name + " is no whole shape index, not counted");
    }
    if (!companions.code_page_file.empty()) {
        std::string says = companions.code_page_file + " says \"" + companions.code_page.text + "\"";
        if (!companions.code_page.has_mark) {
            says.append(", which no code page mark stands for");
        }
        line(lines, "code page file", says);
    }
    if (lines.empty()) {
        return;
    }
    std::fputs("\n\tFiles beside it ....\n", stdout);
    for (const std::string& text : lines) {
        std::fputs(text.c_str(), stdout);
    }
}

}  // namespace tabkit
