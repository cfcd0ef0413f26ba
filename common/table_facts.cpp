/*
 * Gathers what is known of a table in steps that build on each other: read_table_head gives the
 * first bytes and the size, read_header_facts turns them into intro and descriptors, and
 * find_records uses those to place the records. A failure to open or read the table ends the run
 * inside the helpers, so callers get no error value.
 */
#include "table_facts.h"

#include <algorithm>

#include "table_kinds.h"
#include "tool_frame.h"

namespace tabkit {

std::FILE* open_table(const std::string& name, const char* mode)
{
    std::FILE* table = open_or_fail(name, mode);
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
    // Cut to the bytes really read, or the zero fill would pass for header content.
    head.resize(got);
    if (looks_like_dbase7(head)) {
        // Another layout: its descriptors read as II or III/IV slots would be nonsense.
        fatal("Unable to check a dBASE 7 table, which these tools do not rescue -> ", name);
    }
    return head;
}

TableFacts read_header_facts(std::span<const std::uint8_t> head, std::int64_t file_size)
{
    TableFacts facts;
    facts.file_size = file_size;
    HeaderPrefix prefix{};
    std::copy_n(head.begin(), std::min(head.size(), prefix.size()), prefix.begin());
    facts.intro = read_intro(prefix);
    facts.list = walk_descriptors(facts.intro.layout, head);
    // A known version byte settles the layout even when its list is broken.
    if (!is_known_version(facts.intro.version) && !facts.list.whole) {
        const DescriptorList ii = walk_descriptors(TableLayout::II, head);
        // A blank first slot makes a whole II list of 0 fields, which proves nothing.
        if (ii.whole && ii.fields > 0) {
            facts.intro = read_intro_as(TableLayout::II, prefix);
            facts.list = ii;
        }
    }
    return facts;
}

void find_records(std::FILE* table, const std::string& name, TableFacts& facts)
{
    facts.placement = place_records(table, facts.file_size, facts.list, facts.intro.header_size,
                                    facts.intro.record_size, name);
    // The folder is listed only for a table that has memo fields to look up.
    if (facts.list.memo_fields) {
        facts.memo = find_memo_file(name);
    }
}

}  // namespace tabkit
