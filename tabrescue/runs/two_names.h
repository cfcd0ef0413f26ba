// Two names without --sound: the table and its sound table, as they always
// were, only where the second is a sound table that fits the first; else two
// tables, each checked and rescued on its own, as three names are. So no
// table named goes unchecked, and a pattern that the shell makes two names
// of means what it means for three.
#pragma once

#include <string>

#include "file_pair.h"

namespace tabkit {

// Why `second` cannot be the sound table of `table`: it cannot be read, is no
// table, is not sound, or does not fit the table's fields or records (or the
// table itself cannot be read). Empty where it is that sound table. Judges
// both without a word printed; the files are closed again.
std::string no_sound_table_for(FilePair& files, const std::string& table, const std::string& second);

}  // namespace tabkit
