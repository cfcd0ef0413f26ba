// The words of the command lines that tabcheck and tabrescue print for a user
// to paste: into a POSIX shell, or on Windows into cmd.exe.
#pragma once

#include <string>

namespace tabkit {

// A file name as the host's shell takes it literally. POSIX: quoted when it
// holds more than letters, digits and a few safe marks, and never read as an
// option. Windows: in double quotes when it holds more than those.
std::string shell_word(const std::string& word);

// A file name as a program takes it in an argument vector: POSIX: one that
// begins with "-" as "./-name", which no program reads as an option; Windows:
// as it is, as shell_word leaves it.
std::string argument_name(const std::string& name);

// tabmend's estimate mark and tabglean's guess switch, quoted where the shell
// would take them for patterns: "'?'" and "'/?'" for POSIX, "?" and "/?" for cmd.exe.
std::string count_mark();
std::string guess_mark();

// True where the shell has commands that cut a file and append a byte
// (truncate and printf); cmd.exe has none, so tabrescue does it there.
bool shell_cuts_files();

}  // namespace tabkit
