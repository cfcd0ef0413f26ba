// The answers a user types on standard input, one line each.
#pragma once

namespace tabkit {

// Reads one whole line of standard input and gives its first character, or
// EOF once input has run out (then every later call returns at once). What
// standard output holds goes out first, so that the question is seen.
int read_answer_line();

}  // namespace tabkit
