/*
 * Finds fields whose type byte does not suit the table, and proposes another type where exactly
 * one candidate stands up. type_misfits compares type, length and version; repair_types takes its
 * result, adds the damaged slot where that needs it, and tries the neighbouring types against
 * values sampled from the records. The records must have been placed before repair_types can
 * propose anything. Repairs are only returned here, not written.
 */
#include "type_repair.h"

#include "table_kinds.h"
#include "value_sample.h"

namespace tabkit {

namespace {

// Memo fields under a version byte that declares no memo file are judged by
// the memo check; a lost or other-layout version byte judges lengths only.
bool version_judges_types(const TableFacts& facts)
{
    return is_known_version(facts.intro.version) && !facts.version_names_other_layout &&
           !is_dbase7_version(facts.intro.version);
}

TypeFit fit_of(const TableFacts& facts, char type, std::uint32_t length)
{
    const std::uint8_t version = facts.intro.version;
    const TypeFit fit = field_type_fit(version, version_judges_types(facts), type, length);
    // Only not_in_version is excused for a memo type; another misfit is passed on as it is.
    if (fit == TypeFit::not_in_version && is_memo_type(type) && memo_format_for_version(version) == MemoFormat::none) {
        return TypeFit::fits;
    }
    return fit;
}

}  // namespace

std::vector<TypeMisfit> type_misfits(const TableFacts& facts)
{
    std::vector<TypeMisfit> misfits;
    for (std::size_t k = 0; k < facts.fields.size(); ++k) {
        const RecordField& field = facts.fields[k];
        if (static_cast<int>(k) == facts.list.damaged_slot) {
            continue;  // judged as a damaged slot
        }
        const TypeFit fit = fit_of(facts, field.type, field.length);
        if (fit != TypeFit::fits) {
            misfits.push_back({k, fit});
        }
    }
    return misfits;
}

std::vector<TypeRepair> repair_types(TableSource& source, const TableFacts& facts)
{
    std::vector<TypeRepair> repairs;
    const RecordPlacement& placement = facts.placement;
    // Values sampled at an unsettled place would be evidence of nothing, so no repair is tried.
    if (!placement.found || placement.ambiguous || placement.wide) {
        return repairs;
    }
    std::vector<std::size_t> damaged;
    for (const TypeMisfit& misfit : type_misfits(facts)) {
        damaged.push_back(misfit.field);
    }
    // type_misfits leaves this slot out, so it is added here, behind the others: the repairs need
    // not be in field order.
    if (facts.list.damaged_slot >= 0) {
        const RecordField& slot = facts.fields[static_cast<std::size_t>(facts.list.damaged_slot)];
        if (!is_known_field_type(slot.type) || fit_of(facts, slot.type, slot.length) != TypeFit::fits) {
            damaged.push_back(static_cast<std::size_t>(facts.list.damaged_slot));
        }
    }
    for (const std::size_t k : damaged) {
        const RecordField& field = facts.fields[k];
        std::vector<char> fitting;
        for (int bit = 0; bit < 8; ++bit) {
            // Each flip gives a different type: 'N' (0x4E) becomes 'L' (0x4C) with bit 1 and 'F'
            // (0x46) with bit 3.
            const char type = static_cast<char>(static_cast<unsigned char>(field.type) ^ (1U << bit));
            if (!is_known_field_type(type) || fit_of(facts, type, field.length) != TypeFit::fits) {
                continue;
            }
            // A copy of the field with only the type changed, so offset and length stay and the
            // score speaks for this field alone.
            std::vector<RecordField> one{field};
            one.front().type = type;
            const ValueScore score = sample_values(source, placement.walk.header_size, placement.walk.record_size,
                                                   placement.walk.records, one);
            // A score with nothing checked agrees too, so such a type stands on its fit alone.
            if (values_agree(score)) {
                fitting.push_back(type);
            }
        }
        // Two fitting types leave the choice open, and the field then gets no repair.
        if (fitting.size() == 1) {
            repairs.push_back({k, fitting.front()});
        }
    }
    return repairs;
}

}  // namespace tabkit
