/*
 * Builds the advice as text ready to print: explanatory lines begin with one tab, command lines
 * with two, and each line ends in a line feed. The obstacle picks the block. The table name goes
 * into the commands exactly as handed in, so quoting it for the shell must be done before the
 * call.
 */
#include "next_steps.h"

#include "fitted_lines.h"

namespace tabkit {

const char* const SOUND_TABLE_ORIGIN =
    "\tSuch a table: this one from a backup, the same table in another copy of\n"
    "\tthe application's data, or the empty table the application creates.\n";

std::string sound_table_steps(const char* lead, const std::string& table)
{
    return std::string(lead).append("\t\ttabrescue ").append(table).append(" SOUND\n").append(SOUND_TABLE_ORIGIN);
}

namespace {

std::string salvage_steps(const std::string& table)
{
    return std::string("\tThe whole records can go to a new table NEW, the rest to NEW.rejects:\n"
                       "\t\ttabrescue --salvage NEW ")
        .append(table)
        .append("\n");
}

}  // namespace

std::string next_steps(const RescueChoice& rescue, const std::string& table)
{
    // Built ahead of the switch and empty where a salvage keeps no records, so the cases below can
    // return it or put it in front without a test of their own.
    const std::string salvage = rescue.salvage_keeps_records ? salvage_steps(table) : std::string();
    switch (rescue.obstacle) {
    case Obstacle::descriptors_lost:
    case Obstacle::list_lost:
        return std::string("\ttabrescue can rebuild the lost ones from the records' values, as guesses\n"
                           "\t(named LOST_1, LOST_2, ...), changing no record byte:\n"
                           "\t\ttabrescue --rebuild ")
            .append(table)
            .append("\n");
    // No header rescue mends records out of step, so a sound table is not offered here.
    case Obstacle::out_of_step: return salvage;
    case Obstacle::ends_in_header:
        return sound_table_steps("\tA sound table of the same structure (SOUND) makes an empty table of it\n"
                                 "\tagain:\n",
                                 table);
    case Obstacle::damaged_records:
        return salvage + sound_table_steps("\tWhere the header is another table's, a sound table of the same structure\n"
                                 "\t(SOUND) rescues it:\n",
                                 table);
    // The table is named twice: for a table T the line reads "tabmend T T COUNT", with COUNT left
    // for the user to replace.
    case Obstacle::marker_amid_records:
        return std::string("\tWhere you know how many records it holds (COUNT), this sets that count:\n\t\ttabmend ")
            .append(table)
            .append(" ")
            .append(table)
            .append(" COUNT\n");
    default: return "";
    }
}

}  // namespace tabkit
