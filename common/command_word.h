// File names written into command lines that a user pastes into a shell.
#pragma once

#include <string>

namespace tabkit {

// A word as a POSIX shell takes it literally: quoted when it holds more than
// letters, digits and a few safe marks, and never read as an option.
std::string shell_word(const std::string& word);

}  // namespace tabkit
