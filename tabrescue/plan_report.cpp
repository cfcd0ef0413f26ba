/*
 * Prints a plan as one entry per change, its offset and bytes first and its reason on the line
 * below. Which side of a change is empty decides whether it reads as a removal, an append or a
 * replacement.
 */
#include "plan_report.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "finding_report.h"

namespace tabkit {

namespace {

// Up to 8 bytes in hex; a longer block by its first 8 and its size.
std::string bytes_text(const ByteBlock& bytes)
{
    std::string text;
    // Room for a space, two hex digits and the closing zero.
    char hex[4];
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) {
        std::snprintf(hex, sizeof hex, "%s%02X", i == 0 ? "" : " ", static_cast<unsigned>(bytes[i]));
        text += hex;
    }
    if (bytes.size() > 8) {
        text += " ... (" + std::to_string(bytes.size()) + " bytes)";
    }
    return text;
}

}  // namespace

void print_plan(const RescuePlan& plan)
{
    std::fputs("\n\tRescue plan ....\n", stdout);
    for (const Change& change : plan.changes) {
        std::string what;
        // Tested before the old side; a removal gives only its byte count, and the removed bytes
        // are not shown.
        if (change.new_bytes.empty()) {
            what = "remove " + counted(static_cast<std::int64_t>(change.old_bytes.size()), "byte", "bytes");
        } else if (change.old_bytes.empty()) {
            what = "append " + bytes_text(change.new_bytes);
        } else {
            what = bytes_text(change.old_bytes) + " -> " + bytes_text(change.new_bytes);
        }
        std::printf("\t  at %" PRId64 ": %s\n\t\t%s\n", change.offset, what.c_str(), change.reason.c_str());
    }
}

}  // namespace tabkit
