/*
 * Puts into words what was found about the memo, index and shape files beside a table. A finding
 * brings bare numbers a to d whose meaning hangs on its kind, and companion_warning_line and
 * companion_note_text turn one finding into one sentence. companion_advice works from the whole
 * verdict instead: it hands one vector to four helpers in a fixed order, and each appends finished
 * lines or leaves it alone. Memo file names pass through utf8_visible before they stand in a
 * sentence, while the table's name goes through shell_word for the commands to paste.
 */
#include "companion_report.h"

#include <cinttypes>
#include <cstdio>

#include "command_word.h"
#include "companion_read.h"
#include "finding_report.h"
#include "fitted_lines.h"
#include "formatted_text.h"
#include "json_text.h"
#include "memo_check.h"
#include "report.h"
#include "visible_text.h"

namespace tabkit {

namespace {

// The separator goes in once the text holds something: "a.cdx" and "b.ntx" give "a.cdx, b.ntx",
// and an empty list gives an empty text.
std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text.append(text.empty() ? "" : ", ").append(name);
    }
    return text;
}

// Words one memo pointer's fault. f.a is the record's number, f.b the block pointed at, f.c the
// fault and f.d the memo file's size, which the first case alone prints. The caller passes its
// copy of the finding, in which f.file is already fit to show, so the field's name is all that
// still needs visible here.
std::string pointer_warning_line(const DamageFinding& f)
{
    std::string line;
    const std::string where = "Record " + std::to_string(f.a) + " " + visible(f.field);
    switch (static_cast<MemoPointerFault>(f.c)) {
    case MemoPointerFault::outside:
        line = formatted("WARNING - %s: memo block %" PRId64 " lies outside %s (%s)", where.c_str(), f.b, f.file.c_str(),
             counted(f.d, "byte", "bytes").c_str());
        break;
    case MemoPointerFault::not_block_start:
        line = formatted("WARNING - %s: no memo begins at block %" PRId64 " of %s", where.c_str(), f.b, f.file.c_str());
        break;
    case MemoPointerFault::runs_past_end:
        line = formatted("WARNING - %s: the memo at block %" PRId64 " runs past the end of %s", where.c_str(), f.b,
             f.file.c_str());
        break;
    }
    return line;
}

}  // namespace

// Works on a copy of the finding, so that the shown form of the file name replaces the raw one for
// every case below, pointer_warning_line included, and the caller's finding keeps its bytes.
std::string companion_warning_line(const DamageFinding& finding)
{
    // The file's name as it is shown: no byte of it drives the terminal.
    DamageFinding f = finding;
    f.file = utf8_visible(f.file);
    std::string line;
    switch (f.kind) {
    case Damage::memo_file_missing:
        line = formatted("WARNING - No memo file beside the table: %s is missing, and most readers refuse to open the table "
             "(\"Memo file is missing or is invalid\")",
             f.file.c_str());
        break;
    case Damage::memo_kind:
        // f.a is the version byte. Whatever format other than fpt it calls for is worded as .DBT,
        // the same choice that memo_kind_advice makes, so that warning and advice name one kind.
        line = formatted("WARNING - Version byte 0x%02X calls for a %s memo file, yet the one beside the table is %s",
             static_cast<unsigned>(f.a), memo_format_for_version(static_cast<std::uint8_t>(f.a)) == MemoFormat::fpt ? ".FPT" : ".DBT",
             f.file.c_str());
        break;
    case Damage::memo_unreadable:
        line = formatted("WARNING - %s is there and cannot be read (%s): none of its memos is checked", f.file.c_str(),
                         reason_text(static_cast<int>(f.a)).c_str());
        break;
    case Damage::memo_header_cut:
        line = formatted("WARNING - %s ends inside its header block, at %s: none of its memos is left", f.file.c_str(),
             counted(f.a, "byte", "bytes").c_str());
        break;
    case Damage::memo_block_size:
        // f.b is the block size told by the evidence, and 0 stands for none established; printing
        // that 0 as a size would mislead, hence the second wording.
        if (f.b != 0) {
            line = formatted("WARNING - The header block of %s is lost: it states block size %" PRId64
                 ", the memo pointers and the memo blocks tell %" PRId64,
                 f.file.c_str(), f.a, f.b);
        } else {
            line = formatted("WARNING - The header block of %s is lost: it states block size %" PRId64
                 ", and the memo pointers and the memo blocks tell none for certain",
                 f.file.c_str(), f.a);
        }
        break;
    case Damage::memo_next_free:
        // f.b is the first block past those in use, so the last used one is f.b - 1: with f.a 5
        // and f.b 9 the line says that blocks up to 8 are in use.
        line = formatted("WARNING - %s says its next free block is %" PRId64 ", yet blocks up to %" PRId64
             " are in use: the next memo written overwrites one",
             f.file.c_str(), f.a, f.b - 1);
        break;
    case Damage::memo_next_free_past_end:
        // Here the limit is in f.c, not in f.b as in the case above: the number of the block
        // before which the file ends.
        line = formatted("WARNING - %s says its next free block is %" PRId64 ", yet the file ends before block %" PRId64
             ": the next memo written lands past its end",
             f.file.c_str(), f.a, f.c);
        break;
    case Damage::memo_pointer: line = pointer_warning_line(f); break;
    case Damage::memo_pointers_more:
        line = formatted("WARNING - %s more memo pointers that find no memo in %s", grouped(f.a).c_str(), f.file.c_str());
        break;
    case Damage::index_missing:
        line = formatted("WARNING - Byte 28 is 0x%02X: its flag 0x01 says a structural index belongs to the table, and no %s "
             "lies beside it; FoxPro-family software refuses to open the table (\"Structural .CDX file is not "
             "found\")",
             static_cast<unsigned>(f.b), f.file.c_str());
        break;
    case Damage::shapes_lost:
        // The loss is the difference of the two counts: 10 shapes against 7 whole records read as
        // "3 records are lost". The verb sits inside the words given to counted, so that it
        // follows the number.
        line = formatted("WARNING - %s counts %s, the table holds %s: %s lost, cut off, not a count gone stale", f.file.c_str(),
             counted(f.a, "shape", "shapes").c_str(), counted(f.b, "whole record", "whole records").c_str(),
             counted(f.a - f.b, "record is", "records are").c_str());
        break;
    // A kind that is not about a companion file gives an empty line. warning_line sends just the
    // kinds handled above, so a new companion kind needs a case in both places.
    default: break;
    }
    return line;
}

std::string companion_note_text(const NoteFinding& f)
{
    // Of the notes, this one alone concerns a companion file. With 5 records (f.a) and 3 shapes
    // (f.b), the text ends in "shapefile readers use the first 3".
    if (f.kind == Note::shapes_more) {
        return counted(f.a, "record", "records") + ", " + counted(f.b, "shape", "shapes") +
               " in the .shx beside it: shapefile readers use the first " + std::to_string(f.b);
    }
    return "";
}

std::string stale_index_text(const std::vector<std::string>& names)
{
    // The text ends in a colon and a blank because the names follow directly; callers therefore
    // check that the list has names before they ask for it.
    std::string text = "The index files beside it go stale with this rescue: rebuild them in the application "
                       "afterwards (a stale index reads \"record out of range\"): ";
    return text.append(joined(names));
}

namespace {

// A memo file that is missing: what tabrescue writes in its place, where it can.
void missing_memo_advice(std::vector<std::string>& lines, const std::string& word, const std::string& memo_name,
                         const RescueChoice& rescue, bool sound_named)
{
    // The four endings below run from the simplest command to none. Their order matters:
    // new_memo_alone is asked first, because then the table's own name is enough for the command.
    if (!rescue.memo_file_missing) {
        return;
    }
    const std::string lost = "What " + memo_name + " held is lost; a backup of it brings it back.";
    if (rescue.new_memo_alone) {
        lines.push_back(fitted_lines(lost + " So that the table opens, with its memo fields empty (or failing, by "
                                            "reader), tabrescue writes an empty one:",
                                     "\t", "\t"));
        // A command goes in as it stands, with its own tabs and line feed and not through
        // fitted_lines, so that it stays one line to paste.
        lines.push_back("\t\ttabrescue --new-memo " + word + "\n");
    } else if (rescue.route != Route::none && sound_named) {
        // The sound table's command above makes it, of the kind that table calls for.
        lines.push_back(fitted_lines(lost + " With --new-memo and a sound table, tabrescue writes an empty one of "
                                            "that table's kind, so that the table opens with its memo fields empty "
                                            "(or failing, by reader).",
                                     "\t", "\t"));
    } else if (rescue.route != Route::none) {
        // No sound table has been named before this, so the sentence introduces the word SOUND,
        // which the user replaces in the command below with a table of the same structure.
        lines.push_back(fitted_lines(lost + " So that the table opens, with its memo fields empty (or failing, by "
                                            "reader), tabrescue writes an empty one of the kind a sound table of the "
                                            "same structure (SOUND) calls for:",
                                     "\t", "\t"));
        lines.push_back("\t\ttabrescue --new-memo " + word + " SOUND\n");
    } else {
        // With no route there is no tabrescue command to offer, and the backup is the only advice
        // left.
        lines.push_back("\t" + lost + "\n");
    }
}

// The memo file's header block or the index flag, which tabrescue mends.
void mend_advice(std::vector<std::string>& lines, const std::string& word, const std::string& memo_name,
                 const Verdict& verdict)
{
    const RescueChoice& rescue = verdict.rescue;
    if (!rescue.companion_mend) {
        return;
    }
    std::vector<std::string> mends;
    // Rebuilding the header block takes precedence over setting the next free block: the else
    // keeps a verdict with both findings from naming two mends of one header.
    if (has_damage(verdict, Damage::memo_block_size)) {
        mends.push_back("rebuilds the header block of " + memo_name);
    } else if (has_damage(verdict, Damage::memo_next_free) || has_damage(verdict, Damage::memo_next_free_past_end)) {
        mends.push_back("sets the next free block of " + memo_name);
    }
    const bool index = has_damage(verdict, Damage::index_missing);
    if (index) {
        mends.push_back("clears the index flag");
    }
    std::string what;
    // There are at most two entries, one for the memo file and one for the index flag, so " and "
    // is enough to join them, as in "rebuilds the header block of X.DBT and clears the index
    // flag".
    for (std::size_t i = 0; i < mends.size(); ++i) {
        what.append(i == 0 ? "" : " and ").append(mends[i]);
    }
    // With no route the table itself asks for no rescue, so the command has to be given here.
    // Otherwise the run already advised for the table does these mends too, and a second command
    // would be one too many.
    if (rescue.route == Route::none) {
        lines.push_back("\ttabrescue " + what + " from the evidence:\n");
        lines.push_back("\t\ttabrescue " + word + "\n");
    } else {
        lines.push_back("\ttabrescue " + what + " in the same run.\n");
    }
    // Clearing the flag lets the table open without its index but does not bring the index back,
    // so this line follows in both cases.
    if (index) {
        lines.push_back("\tThen rebuild the index in the application.\n");
    }
}

// A memo file of the other kind beside the table.
void memo_kind_advice(std::vector<std::string>& lines, const std::string& table, const Verdict& verdict)
{
    for (const DamageFinding& f : verdict.damages) {
        if (f.kind != Damage::memo_kind) {
            continue;
        }
        const auto version = static_cast<std::uint8_t>(f.a);
        // The name is derived from the raw table name and made visible afterwards; the other way
        // round, the replaced bytes would become part of the derivation.
        const std::string called_for = utf8_visible(expected_memo_name(table, version));
        const char* kind = memo_format_for_version(version) == MemoFormat::fpt ? ".FPT" : ".DBT";
        // f.b of 1 means that the file's content fits the kind called for and just its name is
        // wrong, so renaming it suffices. With other values the memos have to come from a backup.
        lines.push_back(fitted_lines(
            f.b == 1 ? utf8_visible(f.file) + " reads whole as the " + kind + " memo file that the version byte calls for: named " +
                           called_for + ", it is the table's memo file again (tabrescue renames no file)."
                       : utf8_visible(f.file) + " does not read as the " + kind + " memo file that the version byte calls for: a " +
                           "backup of " + called_for + " brings the memos back.",
            "\t", "\t"));
    }
}

// What no rescue brings back: unreadable or cut memo files, pointers to no
// memo, lost shapes, stale indexes.
void backup_advice(std::vector<std::string>& lines, const std::string& memo_name, const Verdict& verdict)
{
    // Unreadable files come first: until the file can be read, nothing is known of its memos.
    for (const DamageFinding& f : verdict.damages) {
        if (f.kind == Damage::memo_unreadable) {
            lines.push_back("\tMake " + utf8_visible(f.file) + " readable first (its permissions, its disk).\n");
        }
    }
    if (has_damage(verdict, Damage::memo_header_cut)) {
        lines.push_back("\tOnly a backup of " + memo_name + " brings its memos back.\n");
    }
    // Asked once for the verdict, not once for each finding, so that many bad pointers still give
    // a single piece of advice.
    if (has_damage(verdict, Damage::memo_pointer)) {
        lines.push_back(fitted_lines("Memo pointers that find no memo are record bytes, which no rescue changes; "
                                     "only a backup of " + memo_name + " brings those memos back.",
                                     "\t", "\t"));
    }
    for (const DamageFinding& f : verdict.damages) {
        if (f.kind == Damage::shapes_lost) {
            // Picks "it" or "them" to agree with the number that counted prints: 10 shapes and 9
            // records lose one record, "brings it back".
            const bool one = f.a - f.b == 1;
            lines.push_back(fitted_lines(utf8_visible(f.file) + " says " + counted(f.a - f.b, "record is", "records are") +
                                             (one ? " lost: only a backup brings it back." :
                                                    " lost: only a backup brings them back."),
                                         "\t", "\t"));
        }
    }
    if (!verdict.rescue.stale_indexes.empty()) {
        lines.push_back(fitted_lines(stale_index_text(verdict.rescue.stale_indexes), "\t", "\t"));
    }
}

}  // namespace

// The order of the calls is the order on the screen: first the memo file to make, then the mends,
// then a memo file of the other kind, and last what needs a backup or a rebuild. A table whose
// companions are in order gets an empty vector.
std::vector<std::string> companion_advice(const std::string& table, const Verdict& verdict, bool sound_named)
{
    std::vector<std::string> lines;
    // Names as they are shown: no byte of them drives the terminal.
    const std::string memo_name = utf8_visible(verdict.rescue.memo_name);
    // Quoted for the shell and meant for command lines alone; memo_kind_advice takes the plain
    // table name, since it derives another file name from it.
    const std::string word = shell_word(table);
    missing_memo_advice(lines, word, memo_name, verdict.rescue, sound_named);
    mend_advice(lines, word, memo_name, verdict);
    memo_kind_advice(lines, table, verdict);
    backup_advice(lines, memo_name, verdict);
    return lines;
}

}  // namespace tabkit
