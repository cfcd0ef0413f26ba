/*
 * Prints one table's header as it stands and, for a table that is not sound, the command lines
 * that rescue it. print_verdict follows the route the verdict has already chosen; nothing is
 * judged anew here. The table's name is made a shell word once, in print_verdict, and the helpers
 * that print commands take that word as it is, so they must not quote it again. Where a rescue
 * takes several commands, they are printed in the order in which they have to be run.
 */
#include "check_report.h"

#include <cinttypes>
#include <cstdio>

#include "field_listing.h"
#include "table_kinds.h"
#include "tool_frame.h"

namespace tabkit {

namespace {

// The command is an argument and not the format, so a percent sign in a file name is printed as it
// is.
void print_command(const std::string& command)
{
    std::printf("\t\t%s\n", command.c_str());
}

// An estimated count is not printed as a number: the mark goes on the command line in its place.
std::string count_word(const Rescue& rescue)
{
    return rescue.count_by_estimate ? count_mark() : std::to_string(rescue.count);
}

void print_cut(const std::string& table, const Rescue& rescue)
{
    if (rescue.cut) {
        if (!shell_cuts_files()) {
            std::printf("\t\t(then cut %s to %" PRId64 " bytes and append the end-of-file marker,\n"
                        "\t\t as tabrescue does)\n",
                        table.c_str(), rescue.cut_size);
            return;
        }
        // The cut has to come before the marker: done the other way round, it would take the
        // marker off again. Octal 032 is the byte 0x1A.
        print_command("truncate -s " + std::to_string(rescue.cut_size) + " " + table);
        print_command("printf '\\032' >> " + table);
    }
}

void print_sound_table_route(const std::string& table, const Rescue& rescue)
{
    print_command("tabmend " + table + " SOUND " + count_word(rescue));
    print_cut(table, rescue);
}

// The texts are clauses that print_verdict sets between a colon and a full stop, hence no capital
// and no stop of their own.
const char* salvage_obstacle(const Rescue& rescue)
{
    switch (rescue.obstacle) {
    case Obstacle::backlink: return "the records lie behind a 263-byte backlink, which tabglean does not write";
    case Obstacle::gap: return "the records do not start right behind the header terminator";
    case Obstacle::fpt_memo: return "its memo file is a .FPT, which no version byte of tabglean's names";
    case Obstacle::version: return "its version byte is none that tabglean writes";
    case Obstacle::stale_slots: return "slots behind the field list would count in tabglean's record size";
    case Obstacle::record_size: return "the records are not 1 + the field lengths long";
    default: return "";
    }
}

}  // namespace

std::string salvage_name(const std::string& table_name)
{
    // Behind a separator, a dot starts an extension only if at least one character stands between
    // the two: data/ORDERS.DBF gives data/ORDERS_SALVAGE.DBF, while data.d/ORDERS has no extension
    // to lose and gives data.d/ORDERS_SALVAGE.DBF.
    const auto last_dot = table_name.rfind('.');
    const auto last_separator = table_name.find_last_of("/\\");
    const bool has_extension =
        last_dot != std::string::npos &&
        (last_separator == std::string::npos || last_dot > last_separator + 1);
    return (has_extension ? table_name.substr(0, last_dot) : table_name) + "_SALVAGE.DBF";
}

// `head` must reach to the end of the last listed slot, as subspan does not check its range. The
// sizes held in the intro come first and those worked out from the fields last, so a reader can
// compare the two.
void print_header_part(const std::string& name, const TableFacts& facts, std::span<const std::uint8_t> head)
{
    const IntroFields& intro = facts.intro;
    const DescriptorList& list = facts.list;
    std::fputs("\n", stdout);
    std::printf("\t     Table name: %s\n", name.c_str());
    std::printf("\t         layout: %s\n", layout_name(intro.layout));
    std::printf("\t   version byte: 0x%02X\n", static_cast<unsigned>(intro.version));
    std::printf("\t   last updated: %s\n", date_text(intro.date).c_str());
    std::printf("\t   record count: %" PRIu32 "\n", intro.record_count);
    std::printf("\t    header size: %u\n", static_cast<unsigned>(intro.header_size));
    std::printf("\t    record size: %u\n", static_cast<unsigned>(intro.record_size));
    std::printf("\t      file size: %" PRId64 "\n", facts.file_size);

    std::fputs("\n\tFields ....\n", stdout);
    const std::size_t slot = slot_size(intro.layout);
    for (unsigned k = 0; k < list.slots_listed; ++k) {
        // Slots are counted from 0 for the offset and from 1 for the reader: with a 32-byte intro
        // and 32-byte slots, the third one starts at byte 96.
        print_listing_line(intro.layout, head.subspan(intro_size(intro.layout) + k * slot, slot), k + 1,
                           ListingBytes::visible);
    }
    // In layout II a blank slot or all 32 in use ends the list; in the other layouts it is the
    // header terminator.
    const char* ending = intro.layout == TableLayout::II
                             ? (!list.whole ? "then a slot that describes no field"
                                : list.fields == II_SLOT_COUNT ? "filling all 32 slots"
                                                               : "ending at a blank slot")
                             : (list.whole ? "ending at the header terminator"
                                           : "with no header terminator behind them");
    std::printf("\t    descriptors: %u, %s\n", static_cast<unsigned>(list.fields), ending);
    std::printf("\t  by the fields: header size %" PRIu32 ", record size %" PRIu32 "\n", list.end,
                list.record_size);
}

void print_verdict(const std::string& name, const Verdict& verdict)
{
    if (is_sound(verdict)) {
        std::fputs("\n\t        verdict: sound\n", stdout);
        return;
    }
    std::fputs("\n\t        verdict: not sound\n", stdout);
    const Rescue& rescue = verdict.rescue;
    const std::string table = shell_word(name);
    const std::string salvage = shell_word(salvage_name(name));
    // tabrescue does the rescue from the table's own evidence where it can,
    // and with a sound table wherever the memo file is not missing.
    const bool one_step = rescue.one_step;
    const bool with_sound = !rescue.memo_file_missing;
    switch (rescue.route) {
    case Route::count:
        std::fputs(rescue.cut ? "\tThe header is sound but for its record count, and a partial record ends the file.\n"
                                "\tRescue it with:\n"
                              : "\tThe header is sound but for its record count. Rescue it with:\n",
                   stdout);
        if (one_step) {
            print_command("tabrescue " + table);
            std::fputs("\tor by hand:\n", stdout);
        }
        // The table stands in both places: its own header serves as the sound one, and just the
        // count is given anew.
        print_command("tabmend " + table + " " + table + " " + count_word(rescue));
        print_cut(table, rescue);
        break;
    case Route::salvage:
        std::fputs("\tThe field descriptors survived, the intro did not. Rescue it with:\n", stdout);
        if (one_step) {
            print_command("tabrescue " + table);
            std::fputs("\tor by hand:\n", stdout);
        }
        // For type 2 the command is printed with neither the guess mark nor the hint on answers.
        if (rescue.type_char == '2') {
            print_command("tabglean " + table + " " + salvage + " 2");
        } else if (rescue.guess) {
            print_command("tabglean " + table + " " + salvage + " " + rescue.type_char + " " + guess_mark());
        } else {
            // Without the guess mark the hint says how to answer for the fields, the first to
            // refuse being one past the last good one: with six fields, Y for 1 to 6 and n for 7.
            print_command("tabglean " + table + " " + salvage + " " + rescue.type_char);
            std::printf("\t\t(answer Y for fields 1 to %u and n for field %u)\n",
                        static_cast<unsigned>(rescue.fields), rescue.fields + 1U);
        }
        // The salvaged header now takes the place of the sound table, so this line works only
        // after tabglean has written it.
        print_command("tabmend " + table + " " + salvage + " " + count_word(rescue));
        print_cut(table, rescue);
        std::fputs("\tor, with a sound table of the same structure (SOUND) at hand, in place of tabglean:\n",
                   stdout);
        // print_cut is not called again: its lines, where needed, already stand above.
        print_command("tabmend " + table + " SOUND " + count_word(rescue));
        break;
    case Route::sound_table:
        switch (rescue.obstacle) {
        // For these three obstacles the count is given as the mark, whatever rescue.count holds,
        // and no cut is printed.
        case Obstacle::descriptors_gone:
        case Obstacle::lines_up_nowhere:
        case Obstacle::lines_up_unsure:
            std::fputs(rescue.obstacle == Obstacle::descriptors_gone
                           ? "\tThe field descriptors are gone too, so tabglean has nothing to salvage.\n"
                             "\tOnly a sound table of the same structure (SOUND) can rescue it:\n"
                           : "\tThe records show no one header size for certain, so no rescue is printed that\n"
                             "\tlays them out anew. A sound table of the same structure (SOUND) can rescue it:\n",
                       stdout);
            if (with_sound) {
                print_command("tabrescue " + table + " SOUND");
                std::fputs("\tor by hand:\n", stdout);
            }
            print_command("tabmend " + table + " SOUND " + count_mark());
            break;
        default:
            std::printf("\tThe field descriptors survived, the intro did not, but tabglean cannot rebuild\n"
                        "\tthis header: %s.\n",
                        salvage_obstacle(rescue));
            // Three cases end in the same commands by hand: tabrescue can do it alone, tabrescue
            // can do it with a sound table, or it is not offered because the memo file is missing.
            if (one_step) {
                std::fputs("\ttabrescue rebuilds it from where the records lie:\n", stdout);
                print_command("tabrescue " + table);
                std::fputs("\tor, with a sound table of the same structure (SOUND) at hand:\n", stdout);
            } else if (with_sound) {
                std::fputs("\tA sound table of the same structure (SOUND) can rescue it:\n", stdout);
                print_command("tabrescue " + table + " SOUND");
                std::fputs("\tor by hand:\n", stdout);
            } else {
                std::fputs("\tA sound table of the same structure (SOUND) can rescue it:\n", stdout);
            }
            print_sound_table_route(table, rescue);
            break;
        }
        break;
    // No rescue command is printed on this route, just the reason; an obstacle without a text here
    // goes straight on to the lines below.
    case Route::none:
        switch (rescue.obstacle) {
        case Obstacle::ends_in_header:
            std::fputs("\tThe file ends inside its header: no records are left to rescue.\n", stdout);
            break;
        case Obstacle::damaged_records:
            std::fputs("\tRecords that begin with neither a blank nor \"*\" are damaged themselves,\n"
                       "\tor the records do not lie where the header says: no header rescue mends that.\n",
                       stdout);
            break;
        case Obstacle::marker_amid_records:
            std::fputs("\tAn end-of-file marker stands at a record start, yet sound records follow it:\n"
                       "\tnothing shows how many records the table holds, so no count is printed.\n",
                       stdout);
            break;
        default: break;
        }
        break;
    }
    // Asked after the routes and apart from them, since a missing memo file can come together with
    // header damage that has a rescue of its own.
    if (rescue.memo_file_missing) {
        std::fputs("\tNo header rescue brings a missing memo file back.\n", stdout);
    }
    // Printed for each table that is not sound, even where no rescue was found.
    std::printf("\tThen check again: tabcheck %s\n", table.c_str());
}

}  // namespace tabkit
