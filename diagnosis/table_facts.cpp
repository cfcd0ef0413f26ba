#include "table_facts.h"

#include <algorithm>

#include "table_kinds.h"

namespace tabkit {

TableFacts read_header_facts(std::span<const std::uint8_t> head, std::int64_t file_size)
{
    TableFacts facts;
    facts.file_size = file_size;
    HeaderPrefix prefix{};
    std::copy_n(head.begin(), std::min(head.size(), prefix.size()), prefix.begin());
    facts.intro = read_intro(prefix);
    facts.list = walk_descriptors(facts.intro.layout, head);
    if (!is_known_version(facts.intro.version) && !facts.list.whole) {
        const DescriptorList ii = walk_descriptors(TableLayout::II, head);
        if (ii.whole && ii.fields > 0) {
            facts.intro = read_intro_as(TableLayout::II, prefix);
            facts.list = ii;
        }
    }
    facts.salvage = forecast_salvage(facts.intro.layout, head, facts.list);
    return facts;
}

void find_records(std::FILE* table, const std::string& name, TableFacts& facts, FileProblem& problem)
{
    facts.placement = place_records(table, facts.file_size, facts.list, facts.intro.header_size,
                                    facts.intro.record_size, name, problem);
    if (failed(problem)) {
        return;
    }
    // The folder is listed only for a table that has memo fields to look up.
    if (facts.list.memo_fields) {
        facts.memo = find_memo_file(name);
    }
}

}  // namespace tabkit
