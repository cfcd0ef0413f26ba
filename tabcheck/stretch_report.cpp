/*
 * Prints the damaged stretches already held in the facts, provided the verdict names a kind of
 * damage they explain and a salvage could keep records.
 */
#include "stretch_report.h"

#include <cstdio>

#include "damaged_stretches.h"

namespace tabkit {

void print_stretches_part(const TableFacts& facts, const Verdict& verdict)
{
    if (!has_damage(verdict, Damage::odd_flags) && !has_damage(verdict, Damage::out_of_step) &&
        !has_damage(verdict, Damage::values_out_of_step)) {
        return;
    }
    // Where no record reads whole, the stretches tell nothing a salvage could use.
    if (!verdict.rescue.salvage_keeps_records) {
        return;
    }
    // The stretches may be absent whatever the verdict says, so this test has to come before they
    // are dereferenced.
    if (!facts.stretches) {
        return;
    }
    const RecordStretches& found = *facts.stretches;
    std::printf("\n\tDamaged stretches, at header size %u and record size %u ....\n",
                static_cast<unsigned>(found.header_size), static_cast<unsigned>(found.record_size));
    for (const std::string& line : stretch_lines(found)) {
        std::fputs(line.c_str(), stdout);
    }
}

}  // namespace tabkit
