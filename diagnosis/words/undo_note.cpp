/*
 * Words the ways out of a leftover undo file, with the table name passed through shell_word for
 * the command and the undo file's name through utf8_visible for reading.
 */
#include "undo_note.h"

#include "command_word.h"
#include "json_text.h"

namespace tabkit {

std::string undo_ways_out(const std::string& table_name)
{
    std::string text = "tabrescue --undo ";
    text.append(shell_word(table_name)).append(" takes the rescue back; removing ");
    text.append(utf8_visible(undo_name(table_name))).append(" keeps it");
    return text;
}

std::string undo_beside_note(const std::string& table_name)
{
    std::string text = "an undo file of an earlier rescue lies beside it: ";
    return text.append(undo_ways_out(table_name));
}

}  // namespace tabkit
