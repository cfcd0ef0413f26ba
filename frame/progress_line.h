// A line on standard error that tells how far a long run has come, rewritten
// in place and cleared at the end; only where standard error is a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace tabkit {

struct ProgressLine {
    bool on = false;               // a terminal to show it on, and a run long enough
    std::string program;           // "tabcheck"
    std::size_t width = 0;         // of the text on the terminal now, 0 for none
    std::chrono::steady_clock::time_point drawn{};
    std::int64_t bytes_walked = 0;  // of the table being walked, where it is a large one
    const char* walk_word = "walked";  // what the reads are for: "walked", "searched", "exported"
};

// A run of this many tables, or a table of this many bytes, has seconds of work ahead.
inline constexpr std::int64_t PROGRESS_TABLES = 1000;
inline constexpr std::int64_t PROGRESS_BYTES = std::int64_t{1} << 30;

// Off where standard error is no terminal.
ProgressLine start_progress(const char* program);

// "tabcheck: 12 of 10000 tables", at most ten times a second unless `now`.
void show_tables_done(ProgressLine& progress, std::int64_t done, std::int64_t total, bool now);

// "tabcheck: 1234 MiB walked" (or the walk word's), counting `bytes` more.
void add_bytes_walked(ProgressLine& progress, std::int64_t bytes);

// The line gone, so that the next line written to the terminal starts clean.
void clear_progress(ProgressLine& progress);

}  // namespace tabkit
