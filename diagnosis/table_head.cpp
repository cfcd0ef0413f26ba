/*
 * Opens a table unbuffered and hands over its first bytes with its size, after turning away files
 * too short for a header prefix and those whose descriptors follow another layout.
 */
#include "table_head.h"

#include "checked_io.h"
#include "descriptor_walk.h"
#include "report.h"
#include "table_kinds.h"
#include "table_layout.h"

namespace tabkit {

std::FILE* open_table(const std::string& name, const char* mode)
{
    std::FILE* table = open_or_fail(name, mode);
    // Has to come before any other operation on the stream.
    std::setvbuf(table, nullptr, _IONBF, 0);
    return table;
}

std::vector<std::uint8_t> read_table_head(std::FILE* table, const std::string& name, std::int64_t& file_size)
{
    file_size = size_or_fail(table, "Unable to find file info on -> ", name);
    seek_or_fail(table, 0, "Unable to seek BOF in -> ", name);
    std::vector<std::uint8_t> head(DESCRIPTOR_HEAD_SIZE);
    const std::size_t got = read_to_end_or_fail(table, head, "Unable to read header from -> ", name);
    if (got < HEADER_PREFIX_SIZE) {
        fatal("Unable to read header length from -> ", name);
    }
    // A file shorter than the buffer leaves zeros behind its last byte; they go, so that no reader
    // takes them for header bytes.
    head.resize(got);
    if (looks_like_dbase7(head)) {
        // Another layout: its descriptors read as II or III/IV slots would be nonsense.
        fatal("Unable to check a dBASE 7 table, which these tools do not rescue -> ", name);
    }
    return head;
}

}  // namespace tabkit
