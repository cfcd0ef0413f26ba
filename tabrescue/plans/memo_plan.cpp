// The plan for the files beside a table: the memo file's next free block and
// block size, an empty memo file where the table's is missing, the index
// flag, and what a .shx says of the records.
#include <algorithm>
#include <cstdio>

#include "code_page.h"
#include "command_word.h"
#include "companion_read.h"
#include "finding_report.h"
#include "fitted_lines.h"
#include "index_files.h"
#include "memo_check.h"
#include "report.h"
#include "rescue_plan.h"
#include "table_kinds.h"
#include "table_layout.h"

namespace tabkit {

namespace {

// The words for the reason of a new memo file; plan_new_memo turns MemoFormat::none away before it
// asks, so the empty text does not reach a plan.
const char* memo_kind_words(MemoFormat format)
{
    switch (format) {
    case MemoFormat::dbt_iii: return "dBASE III";
    case MemoFormat::dbt_iv: return "dBASE IV";
    case MemoFormat::fpt: return "FoxPro";
    case MemoFormat::none: break;
    }
    return "";
}

// Stores the low `width` bytes of the value in the order asked for; higher bits are dropped. With
// width 4, the value 258 (0x0102) becomes 00 00 01 02 big-endian and 02 01 00 00 little-endian.
ByteBlock number_bytes(std::uint32_t value, int width, bool big_endian)
{
    ByteBlock bytes(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) {
        // The first byte takes the highest shift when big-endian (24 for width 4) and shift 0 when
        // little-endian.
        const int shift = 8 * (big_endian ? width - 1 - i : i);
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> shift);
    }
    return bytes;
}

std::string flag_byte(unsigned value)
{
    char text[8];
    // The mask keeps the text at two digits, so that it fits the buffer whatever bits lie above
    // the byte.
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFU);
    return text;
}

std::string file_name_only(const std::string& name)
{
    // Both separators count, whichever comes last: \"data\\old/a.dbf\" gives \"a.dbf\". A name
    // that ends in a separator gives an empty one.
    const auto separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

std::string stem_of(const std::string& name)
{
    // The path goes first, so that a dot in a directory's name is not taken for the extension's:
    // \"v1.2/orders\" gives \"orders\".
    const std::string file = file_name_only(name);
    const auto dot = file.rfind('.');
    // The last dot alone is cut at: \"a.b.dbf\" gives \"a.b\". A leading dot starts the name
    // rather than an extension, so \".dbf\" stays whole.
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// The memo file's header block mended: its block size where the memos tell
// it, its next free block past the memos in use.
void plan_memo_header(const TableFacts& facts, const Verdict& verdict, RescuePlan& plan)
{
    const MemoCheck& memo = facts.companions.memo;
    // The changes below take their old bytes from this header block, and read_planned_noting lays
    // them over it without growing it, so a short block gets no plan.
    if (!memo.checked || memo.header.size() < MEMO_HEADER_SIZE) {
        return;
    }
    // false: the file exists and is changed in place, where plan_new_memo passes true for one to
    // be made.
    FilePlan file{memo.name, false, memo.size, {}};
    const bool fpt = memo.format == MemoFormat::fpt;
    for (const DamageFinding& f : verdict.damages) {
        if (f.kind != Damage::memo_next_free && f.kind != Damage::memo_next_free_past_end) {
            continue;
        }
        // The finding carries in b the block number that the header should name.
        const auto needed = static_cast<std::uint32_t>(f.b);
        std::string reason = "next free block " + std::to_string(memo.next_free) + " -> " + std::to_string(needed);
        reason.append(f.kind == Damage::memo_next_free
                          ? ": past the last block in use, so that the next memo written overwrites none"
                          : ": past the last block in use, where the next memo written follows the others; " +
                                std::to_string(memo.next_free) + " lies past the file's end");
        // The next free block is the first four bytes, big-endian in a FoxPro file and
        // little-endian in a dBASE one: 12 is 00 00 00 0C in the first and 0C 00 00 00 in the
        // second.
        set_bytes(file.changes, memo.header, 0, number_bytes(needed, 4, fpt), reason);
    }
    // A told size of 0 means that the memos tell none, and the field is then left as it is.
    if (has_damage(verdict, Damage::memo_block_size) && memo.told_block_size != 0) {
        // The two-byte block size lies at byte 6 of a FoxPro memo header and at byte 20 of a dBASE
        // one.
        const std::size_t at = fpt ? 6 : 20;
        set_bytes(file.changes, memo.header, at, number_bytes(memo.told_block_size, 2, fpt),
                  "block size " + std::to_string(memo.block_size) + " -> " + std::to_string(memo.told_block_size) +
                      ": every memo pointer finds a memo block at that size, and at no other");
    }
    // A file plan without changes would list a file that the rescue does not touch.
    if (!file.changes.empty()) {
        plan.companion_plans.push_back(file);
    }
}

// The version byte as the plan leaves it.
std::uint8_t planned_version(std::span<const std::uint8_t> head, const std::vector<Change>& changes)
{
    // An overwrite at offset 0 replaces the version byte, be it that byte alone or a whole header
    // block; the last one in the list wins. An empty head with no such change gives 0.
    std::uint8_t version = head.empty() ? 0 : head[0];
    for (const Change& change : changes) {
        if (is_overwrite(change) && change.offset == 0) {
            version = change.new_bytes[0];
        }
    }
    return version;
}

// An empty memo file of the kind the version byte calls for; its next free
// block lies past every block the records point at, so that no new memo
// lands where an old pointer leads.
bool plan_new_memo(const TableFacts& facts, std::span<const std::uint8_t> head, bool header_copied, RescuePlan& plan)
{
    // A copied header's version byte is the sound table's; a lost intro's tells nothing.
    const std::uint8_t version = header_copied ? planned_version(head, plan.changes) : facts.intro.version;
    const MemoFormat format = is_known_version(version) ? memo_format_for_version(version) : MemoFormat::none;
    // The reason and the way out are set here; plan_companions then empties the plan on false.
    if (format == MemoFormat::none || (!header_copied && intro_is_lost(facts))) {
        plan.why_not = "the version byte does not tell which kind of memo file to write";
        plan.way_out = "\tA sound table of the same structure (SOUND) tells it:\n\t\ttabrescue --new-memo " +
                       shell_word(facts.companions.table_name) + " SOUND\n";
        plan.way_out_names_sound = true;
        return false;
    }
    const std::uint32_t block_size = format == MemoFormat::fpt ? 64 : 512;
    // The first block behind the header, counted in blocks: a header of 512 bytes takes up 8
    // blocks of 64 but a single block of 512.
    const std::uint32_t first_free = static_cast<std::uint32_t>(MEMO_HEADER_SIZE / block_size);
    // The header alone sets the lower bound, the old pointers can raise it: where the highest
    // block pointed at is 40, the next free one is 41, though the new file holds no memos.
    const std::uint32_t next_free = std::max(first_free, facts.companions.memo.highest + 1);
    const std::string name = expected_memo_name(facts.companions.table_name, version);
    const ByteBlock header = empty_memo_header(format, stem_of(facts.companions.table_name), next_free);
    // The header must be the first change and whole, since read_planned_noting takes the front
    // change's new bytes as the made file's header. It has no old bytes, and the file's old size
    // is 0.
    plan.companion_plans.push_back(
        {name, true, 0,
         {{0, {}, header,
           std::string("an empty ") + memo_kind_words(format) + " memo file, next free block " +
               std::to_string(next_free) + ": the table opens, and its memo fields read empty or fail, by reader; "
               "what the lost file held does not come back",
           {}}}});
    return true;
}

// An overwrite put among the others in file order, before a removal or an append.
void insert_overwrites(std::vector<Change>& changes, const std::vector<Change>& more)
{
    for (const Change& change : more) {
        // Takes the changes to be in file order already. With overwrites at 4 and 29 and then an
        // append, one at 28 goes between the first two. At an equal offset it goes behind the one
        // already there, and so is laid on later and wins.
        const auto at = std::find_if(changes.begin(), changes.end(), [&](const Change& c) {
            return !is_overwrite(c) || c.offset > change.offset;
        });
        changes.insert(at, change);
    }
}

void plan_index_flag(const Verdict& verdict, std::span<const std::uint8_t> head, RescuePlan& plan)
{
    // Gathered apart from the plan's changes, which may already end in a removal or an append;
    // insert_overwrites then finds the place.
    std::vector<Change> flag;
    for (const DamageFinding& f : verdict.damages) {
        if (f.kind == Damage::index_missing) {
            // b holds the flags byte as the table has it. The index bit alone is cleared, since
            // the other bits still tell readers of a memo file or a database.
            const auto flags = static_cast<std::uint8_t>(f.b);
            // The buffer takes the two numbers, whose length is fixed; the file name can be of any
            // length and is appended to a string.
            char text[64];
            std::snprintf(text, sizeof text, "table flags 0x%02X -> 0x%02X: ", flags,
                          static_cast<unsigned>(flags & ~STRUCTURAL_INDEX_FLAG));
            set_bytes(flag, head, TABLE_FLAGS_BYTE, {static_cast<std::uint8_t>(flags & ~STRUCTURAL_INDEX_FLAG)},
                      std::string(text).append("no ").append(f.file).append(
                          " beside the table, which readers would refuse to open it without; rebuild the index in "
                          "the application afterwards"));
        }
    }
    insert_overwrites(plan.changes, flag);
}

// What a .shx says beside the count the plan sets.
void plan_shapes(const TableFacts& facts, RescuePlan& plan)
{
    const ShapeIndex& shapes = facts.companions.shapes;
    const std::int64_t records = facts.placement.walk.records;
    // An index that is not whole, or that counts fewer shapes than there are records, says nothing
    // of lost records, so the reason stays as it is.
    if (!shapes.whole || shapes.shapes < records) {
        return;
    }
    // The count's change is known by its offset. Where a copied header block covers the count from
    // offset 0, no change starts there and nothing is added.
    const std::size_t count_at = record_count_field(facts.intro.layout).offset;
    for (Change& change : plan.changes) {
        if (change.offset != static_cast<std::int64_t>(count_at) || !is_overwrite(change)) {
            continue;
        }
        if (shapes.shapes == records) {
            // Evidence beside the records' own: the count a stale one, no record lost.
            change.reason.append("; ").append(shapes.name).append(" counts as many shapes");
            continue;
        }
        // With 120 shapes and 100 records the reason ends in \"counts 120 shapes: 20 records are
        // lost\".
        change.reason.append("; ").append(shapes.name).append(" counts ").append(
            counted(shapes.shapes, "shape", "shapes")).append(": ").append(
            counted(shapes.shapes - records, "record is", "records are")).append(" lost");
    }
}

}  // namespace

// Gives the reason why the files beside the table stop a rescue, or an empty string where they do
// not. The first case that applies decides, an unreadable memo file before the rest. The plan gets
// no more than a way out: the commands that would lead further, where there are any.
std::string companions_refused(const TableFacts& facts, const Verdict& verdict, bool new_memo, const SoundTable& sound,
                               RescuePlan& plan)
{
    const RescueChoice& rescue = verdict.rescue;
    for (const DamageFinding& f : verdict.damages) {
        if (f.kind == Damage::memo_unreadable) {
            // Its memos are unjudged, and a rescue of the table would end unjudged too.
            plan.way_out = "\tOnce it can be read:\n\t\ttabrescue ";
            plan.way_out.append(shell_word(facts.companions.table_name));
            if (sound.given) {
                plan.way_out.append(" ").append(shell_word(sound.name));
            }
            plan.way_out.append("\n");
            return f.file + " cannot be read (" + reason_text(static_cast<int>(f.a)) +
                   "), and tabrescue changes no table whose memo file it cannot judge";
        }
    }
    // With new_memo the missing file is no hindrance here: plan_new_memo writes it or gives its
    // own reason.
    if (rescue.memo_file_missing && !new_memo) {
        const std::string table = shell_word(facts.companions.table_name);
        // With a sound table at hand its version byte names the memo file, since the damaged one
        // may be wrong; the test for an empty header guards the read of byte 0.
        const std::string memo = sound.given && !sound.header.empty()
                                     ? expected_memo_name(facts.companions.table_name, sound.header[0])
                                     : rescue.memo_name;
        const std::string opens =
            fitted_lines("So that the table opens, its memo fields empty (or failing, by reader):", "\t", "\t");
        if (sound.given) {
            plan.way_out = opens + "\t\ttabrescue --new-memo " + table + " " + shell_word(sound.name) + "\n";
        } else if (rescue.new_memo_alone) {
            plan.way_out = opens + "\t\ttabrescue --new-memo " + table + "\n";
        } else if (rescue.route != Route::none) {
            // The table's own version byte does not settle the kind of memo file, so the command
            // holds the word SOUND for the user to fill in, and the flag tells that it does. With
            // no route at all, no command is given.
            plan.way_out = fitted_lines("So that the table opens, its memo fields empty (or failing, by reader), "
                                        "a sound table of the same structure (SOUND) tells the kind of memo file:",
                                        "\t", "\t") +
                           "\t\ttabrescue --new-memo " + table + " SOUND\n";
            plan.way_out_names_sound = true;
        }
        return memo + " is missing, and what it held does not come back";
    }
    for (const DamageFinding& f : verdict.damages) {
        // Here b is 1 where the file is of the right kind under the wrong name, and a is the
        // version byte that its right name follows from.
        if (f.kind == Damage::memo_kind && f.b == 1) {
            return f.file + " reads whole as the memo file that the version byte calls for: named " +
                   expected_memo_name(facts.companions.table_name, static_cast<std::uint8_t>(f.a)) +
                   ", it is the table's memo file again, and tabrescue renames no file";
        }
        if (f.kind == Damage::memo_kind) {
            return "the memo file beside the table is of another kind than the version byte calls for, and nothing "
                   "tells which of the two is right";
        }
    }
    // Where the size can be told, companion_mend is set and plan_memo_header writes it; this is
    // the case left over.
    if (has_damage(verdict, Damage::memo_block_size) && !rescue.companion_mend) {
        return "the block size of " + rescue.memo_name + " is lost, and the memo pointers and blocks tell none for certain";
    }
    return {};
}

// Builds the flags byte for plan_lost_intro_bytes from what lies beside and in the table. A bit is
// set along with its reason, so 0 leaves `why` untouched. `why` must come in empty, or the first
// reason is joined to the old text.
std::uint8_t lost_intro_flags(const TableFacts& facts, std::span<const std::uint8_t> head, std::uint8_t version,
                              std::string& why)
{
    std::uint8_t flags = 0;
    const auto because = [&](std::uint8_t flag, const std::string& reason) {
        flags |= flag;
        why.append(why.empty() ? "" : "; ").append(reason);
    };
    if (structural_index_beside(facts.companions.files, version)) {
        for (const CompanionFile& file : facts.companions.files) {
            // A version tied to neither index family takes either kind of file; one tied to a
            // family takes its own kind.
            const bool fits = (file.kind == CompanionKind::cdx && index_family(version) != IndexFamily::mdx) ||
                              (file.kind == CompanionKind::mdx && index_family(version) != IndexFamily::cdx);
            if (fits) {
                because(STRUCTURAL_INDEX_FLAG, file.name + " lies beside the table: its structural index");
                // One index file is reason enough: going on would give the same flag a second
                // reason.
                break;
            }
        }
    }
    // The memo and database flags below are told from Visual FoxPro's layout, so they need a
    // version with a backlink and records that really start behind it.
    if (!is_backlink_version(version) || !behind_backlink(facts)) {
        return flags;
    }
    // Visual FoxPro marks a table with memo fields as one with a memo file,
    // and ends its records with the end-of-file marker; python3-dbf writes
    // neither, and readers take both. The marker tells whose table it is.
    if (facts.list.memo_fields && facts.memo.format == MemoFormat::fpt &&
        facts.placement.walk.tail == RecordTail::marker) {
        because(VISUAL_FOXPRO_MEMO_FLAG, facts.memo.name + " lies beside the table, whose records end in the "
                                                           "end-of-file marker, as Visual FoxPro writes them");
    }
    // The backlink starts right behind the field list, and a first byte of 0 means that it names
    // no database. The head may end before it, hence the bound.
    const std::size_t backlink = facts.list.end;
    if (backlink < head.size() && head[backlink] != 0) {
        because(DATABASE_FLAG, "the backlink names a database container");
    }
    return flags;
}

// Picks the language driver byte and gives the grounds in `why`. The file beside the table that
// names a code page comes first, the table's text after it, and 0 stands for no mark.
std::uint8_t code_page_mark(const TableFacts& facts, bool lost, std::string& why)
{
    const CompanionFacts& companions = facts.companions;
    why = lost ? "the first 32 bytes are lost" : "no code page mark that readers know";
    if (!companions.code_page_file.empty() && companions.code_page.has_mark) {
        why.append("; ").append(companions.code_page_file).append(" beside it says \"").append(companions.code_page.text);
        why.append("\": ").append(code_page_name(companions.code_page.mark));
        return companions.code_page.mark;
    }
    if (!companions.code_page_file.empty()) {
        why.append(", and no code page mark stands for what ")
            .append(companions.code_page_file)
            .append(" says, \"")
            .append(companions.code_page.text)
            .append("\"");
        // A page that is named but has no mark also ends the search: a guess from the text could
        // contradict the file.
        return 0;
    }
    // Nothing names the page: the text's letters tell it, where they tell it for certain.
    const ToldCodePage& told = facts.told_page;
    std::uint8_t mark = 0;
    const unsigned page = page_for_byte_29(told);
    // Page 0 means that the text tells none; a page told may still have no mark, so both tests
    // must pass before the mark is used.
    if (page != 0 && mark_of_code_page(page, mark)) {
        why.append("; its text reads as ").append(code_page_label(page)).append(", told from ");
        why.append(grouped(told.letters)).append(told.characters ? " characters" : " letters");
        if (told.certainty == TellingCertainty::certain) {
            why.append(" for certain: a guess from the text, which nothing else names");
            return mark;
        }
        // The pages it reads alike differ only in letters it does not hold: readers decode it the same by each.
        std::vector<unsigned> others;
        for (const unsigned alike : told.pages) {
            // The chosen page is in the list too, and must not be named among the \"others\".
            if (alike != page) {
                others.push_back(alike);
            }
        }
        why.append(" as the likeliest of the pages that read every byte of it alike (")
            .append(pages_text(others, " and "))
            .append(" too): a guess from the text, which nothing else names, and readers decode it the same by each");
        return mark;
    }
    // Bytes below 128 read alike in these code pages, so the loss is worth telling where the text
    // holds higher ones.
    if (told.high_bytes > 0) {
        why.append(", and the code page with it: the text tells no page for certain (").append(told_text(told)).append(")");
        why.append("; tabrescue --code-page PAGE ").append(shell_word(companions.table_name)).append(" sets it");
    }
    return 0;
}

// Clears the structural index flag in the header given, in place, and returns the clause that
// tells of it; an empty string means that the header is unchanged.
std::string drop_absent_index_flag(const TableFacts& facts, ByteBlock& header)
{
    // The size test stands first because the others read the version and flags bytes.
    if (header.size() <= TABLE_FLAGS_BYTE || layout_from_version(header[0]) != TableLayout::III_IV ||
        (header[TABLE_FLAGS_BYTE] & STRUCTURAL_INDEX_FLAG) == 0 ||
        structural_index_beside(facts.companions.files, header[0])) {
        return {};
    }
    // Kept for the clause, since the next line changes the byte.
    const std::uint8_t flags = header[TABLE_FLAGS_BYTE];
    header[TABLE_FLAGS_BYTE] = static_cast<std::uint8_t>(flags & ~STRUCTURAL_INDEX_FLAG);
    std::string clause = "its table flags " + flag_byte(flags) + " -> " + flag_byte(header[TABLE_FLAGS_BYTE]) +
                         ": no ";
    return clause.append(structural_index_names(facts.companions.table_name, header[0]))
        .append(" beside the table, which readers would refuse to open it without; rebuild the index in the "
                "application afterwards");
}

// Runs after the table's own changes are in the plan: plan_new_memo looks among them for the
// version byte, and plan_shapes for the record count.
void plan_companions(const TableFacts& facts, const Verdict& verdict, std::span<const std::uint8_t> head,
                     bool new_memo, bool header_copied, RescuePlan& plan)
{
    if (verdict.rescue.memo_file_missing && new_memo && !plan_new_memo(facts, head, header_copied, plan)) {
        // plan_new_memo has already given its reason; everything planned goes, so that a refused
        // plan leaves no changes to carry out.
        plan.sure = false;
        plan.changes.clear();
        plan.companion_plans.clear();
        return;
    }
    if (verdict.rescue.companion_mend) {
        plan_memo_header(facts, verdict, plan);
        // The finding behind plan_index_flag tells of the damaged table's flags byte, which a
        // copied header replaces; for such a header drop_absent_index_flag clears the bit.
        if (!header_copied) {
            plan_index_flag(verdict, head, plan);
        }
    }
    plan_shapes(facts, plan);
    plan.stale_indexes = verdict.rescue.stale_indexes;
}

}  // namespace tabkit
