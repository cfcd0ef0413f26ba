/*
 * Keeps one status line on standard error, rewritten in place by carriage returns. The caller's
 * ProgressLine carries the state between calls: draw() records the width and time that later calls
 * use to limit redraws and to blank out old text.
 */
#include "progress_line.h"

#include <cstdio>

#include "platform.h"

namespace tabkit {

namespace {

constexpr auto REDRAW_EVERY = std::chrono::milliseconds(100);

// After a 30-byte line, a 25-byte text gets 5 blanks and is written again, which leaves the cursor
// at its end.
void draw(ProgressLine& progress, const std::string& text)
{
    std::string line = "\r";
    line.append(text);
    // Blanks over what is left of a longer line before it.
    if (text.size() < progress.width) {
        line.append(progress.width - text.size(), ' ');
        line.push_back('\r');
        line.append(text);
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    progress.width = text.size();
    progress.drawn = std::chrono::steady_clock::now();
}

// Width 0 means nothing is showing, so a first draw, or one after a clear, does not wait.
bool due(const ProgressLine& progress)
{
    return progress.width == 0 || std::chrono::steady_clock::now() - progress.drawn >= REDRAW_EVERY;
}

}  // namespace

ProgressLine start_progress(const char* program)
{
    ProgressLine progress;
    progress.on = is_terminal(stderr);
    progress.program = program;
    return progress;
}

void show_tables_done(ProgressLine& progress, std::int64_t done, std::int64_t total, bool now)
{
    if (!progress.on || !(now || due(progress))) {
        return;
    }
    std::string text = progress.program;
    text.append(": ").append(std::to_string(done)).append(" of ").append(std::to_string(total)).append(" tables");
    draw(progress, text);
}

void add_bytes_walked(ProgressLine& progress, std::int64_t bytes)
{
    // Counted even when no redraw is due, so the next one shows the full sum.
    progress.bytes_walked += bytes;
    if (!progress.on || !due(progress)) {
        return;
    }
    std::string text = progress.program;
    text.append(": ").append(std::to_string(progress.bytes_walked >> 20)).append(" MiB ").append(progress.walk_word);
    draw(progress, text);
}

void clear_progress(ProgressLine& progress)
{
    if (progress.width == 0) {
        return;
    }
    std::string line = "\r";
    line.append(progress.width, ' ').push_back('\r');
    std::fwrite(line.data(), 1, line.size(), stderr);
    progress.width = 0;
}

}  // namespace tabkit
