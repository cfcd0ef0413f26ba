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
    std::copy_n(head.begin(), std::min(head.size(), facts.intro_bytes.size()), facts.intro_bytes.begin());
    facts.intro = read_intro(prefix);
    facts.list = walk_descriptors(facts.intro.layout, head);
    if (!facts.list.whole) {
        // The descriptors of the other layout, where only they make a list.
        const TableLayout other = facts.intro.layout == TableLayout::II ? TableLayout::III_IV : TableLayout::II;
        const DescriptorList list = walk_descriptors(other, head);
        const bool lost = !is_known_version(facts.intro.version);
        if (list.whole && list.fields > 0) {
            facts.version_names_other_layout = !lost;
            facts.intro = read_intro_as(other, prefix);
            facts.list = list;
        }
    }
    facts.fields = record_fields(facts.intro.layout, head, facts.list, false);
    facts.salvage = forecast_salvage(facts.intro.layout, head, facts.list);
    return facts;
}

void find_records(TableSource& source, std::span<const std::uint8_t> head, TableFacts& facts)
{
    facts.placement = place_records(source, head, facts.list, facts.intro.layout, facts.intro.header_size,
                                    facts.intro.record_size, facts.intro.record_count);
    if (failed(source.problem)) {
        return;
    }
    // The folder is listed only for a table that has memo fields to look up.
    if (facts.list.memo_fields) {
        facts.memo = find_memo_file(source.name);
    }
    facts.field_problems = field_problems(facts);
    facts.field_repairs = repair_fields(source, facts);
}

}  // namespace tabkit
