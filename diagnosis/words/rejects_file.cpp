/*
 * Copies stretches of the table to an open stream in the order given, stopping at the first
 * failure with the earlier output left in place. The raw bytes may hold line feeds themselves, so
 * the length in the heading line tells where a stretch ends.
 */
#include "rejects_file.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "damaged_stretches.h"
#include "finding_report.h"

namespace tabkit {

namespace {

// Bounds the memory a long stretch takes: 2.5 MiB go out as blocks of 1 MiB, 1 MiB and 512 KiB.
constexpr std::int64_t COPY_BLOCK = std::int64_t{1} << 20;

}  // namespace

int write_rejects(TableSource& source, const std::vector<Stretch>& stretches, std::uint32_t record_size,
                  std::FILE* out)
{
    std::vector<std::uint8_t> block;
    for (const Stretch& s : stretches) {
        const std::string line = "at " + std::to_string(s.offset) + ", " + counted(s.length, "byte", "bytes") + ": " +
                                 stretch_words(s, record_size) + "\n";
        if (std::fputs(line.c_str(), out) < 0) {
            // A failed write may leave errno at 0, which the caller would take for success, so EIO
            // stands in.
            return errno != 0 ? errno : EIO;
        }
        for (std::int64_t done = 0; done < s.length;) {
            block.resize(static_cast<std::size_t>(std::min(s.length - done, COPY_BLOCK)));
            if (!read_source(source, s.offset + done, block, "Unable to read records from -> ")) {
                return -1;
            }
            if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) {
                return errno != 0 ? errno : EIO;
            }
            done += static_cast<std::int64_t>(block.size());
        }
        if (std::fputc('\n', out) == EOF) {
            return errno != 0 ? errno : EIO;
        }
    }
    return 0;
}

}  // namespace tabkit
