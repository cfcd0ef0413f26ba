// Problem reports on standard error: warnings that let the run go on, and
// fatal reports that end it with status 2.
#pragma once

#include <string>
#include <string_view>

#include "file_pair.h"

namespace tabkit {

inline constexpr int EXIT_FATAL = 2;

// Writes message, subject and a line feed to standard error. With keep_going 0
// it ends the run with status 2, which closes its files.
void report(std::string_view message, std::string_view subject, int keep_going);

// A warning whose text, of any length, is built from a printf format.
[[gnu::format(printf, 1, 2)]] void warn(const char* format, ...);

// report() with keep_going 0, for call sites that must not go on.
[[noreturn]] void fatal(std::string_view message, std::string_view subject);

// Text, subject and a line feed on standard error in one write.
void write_report_line(std::string_view text, std::string_view subject = "");

// The report, then a line of its own, indented by two blanks, that tells more:
// the system's reason ("  Permission denied") or the ways out. An empty detail
// adds no line. The subject and the detail are shown as utf8_visible shows
// them, so that no byte of a file's name reaches the terminal raw (tabcheck
// and tabrescue; fatal() writes the subject as it is, as tabmend and tabglean
// always have).
void report_with_detail(std::string_view message, std::string_view subject, std::string_view detail);
[[noreturn]] void fatal_with_detail(std::string_view message, std::string_view subject, std::string_view detail);

// The end of a run that ran out of memory (std::bad_alloc caught in main):
// "Unable to finish the run" and the system's reason on standard error, the
// run's files (`files`) closed, standard output checked, status 2. The run
// ends without flushing any other stream, so that no buffered part of a file
// it was writing goes out after the failure.
[[noreturn]] void fatal_out_of_memory(FilePair& files);
// The same for a run that holds no file pair.
[[noreturn]] void fatal_out_of_memory();

// The system's text for an errno value ("No such file or directory"); empty for 0.
std::string reason_text(int error);

// What standard output still holds goes out now, and the stream tells whether
// every write to it, this one included, got through.
bool standard_output_delivered();

inline constexpr std::string_view OUTPUT_FAILED = "Unable to write to standard output";

}  // namespace tabkit
