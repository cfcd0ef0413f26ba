/*
 * Turns the facts known about a table into one version byte and a clause saying why. The small
 * field tests feed fitting_versions, which lists candidates in order of preference. version_fits
 * looks for a byte anywhere in that list and then applies broader rules, while choose_version may
 * fall back on the list's front. evidence_clause tests the same facts in the same order to word
 * the reason, so the two need changing together. No state is kept between calls.
 */
#include "version_choice.h"

#include <bit>
#include <vector>

#include "table_kinds.h"

namespace tabkit {

namespace {

// The test is a plain function pointer, so a lambda passed here can capture nothing. An empty
// field list gives false.
bool any_field(const TableFacts& facts, bool (*test)(const RecordField&))
{
    for (const RecordField& field : facts.fields) {
        if (test(field)) {
            return true;
        }
    }
    return false;
}

bool foxpro_only_field(const TableFacts& facts)
{
    return any_field(facts, [](const RecordField& f) { return is_foxpro_only_type(f.type); });
}

// Visual FoxPro keeps memo block numbers in 4 bytes; the others in 10 digits.
bool binary_memo_field(const TableFacts& facts)
{
    return any_field(facts, [](const RecordField& f) { return is_memo_pointer_type(f.type) && f.length == 4; });
}

bool memo_field_of_digits(const TableFacts& facts)
{
    return any_field(facts, [](const RecordField& f) { return is_memo_pointer_type(f.type) && f.length == 10; });
}

// Visual FoxPro's own version byte for these fields.
std::uint8_t visual_foxpro_version(const TableFacts& facts)
{
    // Both bits must be set: flags of 0x04 fail, 0x0D pass. This test comes first, so such a field
    // beside a 'V' field gives 0x31, not 0x32.
    if (any_field(facts, [](const RecordField& f) { return (f.flags & 0x0C) == 0x0C; })) {
        return 0x31;
    }
    if (any_field(facts, [](const RecordField& f) { return f.type == 'V' || f.type == 'Q'; })) {
        return 0x32;
    }
    return 0x30;
}

// The version bytes the evidence allows, the one it calls for first.
std::vector<std::uint8_t> fitting_versions(const TableFacts& facts)
{
    const bool backlink = behind_backlink(facts);
    const bool memo = facts.list.memo_fields;
    if (backlink) {
        // One 4-byte memo pointer beside those of 10 digits is enough to rule this case out.
        if (memo_field_of_digits(facts) && !binary_memo_field(facts) && !foxpro_only_field(facts)) {
            return {0xF5};
        }
        const std::uint8_t own = visual_foxpro_version(facts);
        if (foxpro_only_field(facts) || binary_memo_field(facts) || own != 0x30) {
            return {own};
        }
        // Plain fields leave both open. The order matters: choose_version takes the front and,
        // seeing a second entry, says so in its reason.
        return {0x30, 0xF5};
    }
    if (binary_memo_field(facts) || foxpro_only_field(facts)) {
        // Visual FoxPro's own field kinds, though no backlink: some writers
        // leave its space out, and the records show where they start.
        return {visual_foxpro_version(facts)};
    }
    if (!memo) {
        return {0x03, 0xF5, 0xFB};
    }
    switch (facts.memo.format) {
    case MemoFormat::fpt: return {0xF5, 0xFB};
    case MemoFormat::dbt_iii: return {0x83};
    case MemoFormat::dbt_iv: return {0x8B, 0xCB};
    // Enough to test an old byte against, but choose_version won't take the front of this list
    // unaided.
    case MemoFormat::none: return {0x83, 0x8B, 0xF5};
    }
    return {};
}

const char* evidence_clause(const TableFacts& facts, std::uint8_t version)
{
    if (behind_backlink(facts)) {
        if (version == 0xF5) {
            return "memo fields of 10 digits behind a 263-byte backlink, as python3-dbf writes FoxPro 2 tables";
        }
        if (version == 0x31) {
            return "the records lie behind a 263-byte backlink, and a field counts up by itself, as in Visual FoxPro";
        }
        if (version == 0x32) {
            return "the records lie behind a 263-byte backlink, and a field is of varying length, as in Visual FoxPro";
        }
        return "the records lie behind a 263-byte backlink, as in Visual FoxPro";
    }
    if (binary_memo_field(facts) || foxpro_only_field(facts)) {
        return "fields of Visual FoxPro's own kinds, though no backlink is there";
    }
    if (!facts.list.memo_fields) {
        return "no backlink and no memo fields";
    }
    switch (facts.memo.format) {
    case MemoFormat::fpt: return "memo fields and a .FPT memo file beside the table";
    case MemoFormat::dbt_iii: return "memo fields and a dBASE III .DBT memo file beside the table";
    case MemoFormat::dbt_iv: return "memo fields and a dBASE IV .DBT memo file beside the table";
    // choose_version gets here only with a byte one bit from the old one; without that it gives up
    // when no memo file is found.
    case MemoFormat::none: break;
    }
    return "memo fields";
}

}  // namespace

bool version_fits(const TableFacts& facts, std::uint8_t version)
{
    if (facts.intro.layout == TableLayout::II) {
        return version == 0x02;
    }
    if (!is_known_version(version) || version == 0x02 || is_dbase7_version(version)) {
        return false;
    }
    for (const std::uint8_t fitting : fitting_versions(facts)) {
        if (fitting == version) {
            return true;
        }
    }
    // The rare kinds (dBASE IV SQL tables, FoxBASE) by what they declare.
    const MemoFormat declared = memo_format_for_version(version);
    const bool backlink = behind_backlink(facts);
    // A backlink and a version that has one must go together, save that 0xF5 may also stand behind
    // one.
    if (backlink != is_backlink_version(version) && !(backlink && version == 0xF5)) {
        return false;
    }
    if (facts.list.memo_fields) {
        // An .FPT file needs a version that declares one, and the reverse. The two .DBT kinds are
        // not told apart here.
        return declared != MemoFormat::none &&
               (facts.memo.format == MemoFormat::fpt) == (declared == MemoFormat::fpt);
    }
    return declared == MemoFormat::none || declared == MemoFormat::fpt;
}

VersionChoice choose_version(const TableFacts& facts, bool intro_lost)
{
    const std::uint8_t old = facts.intro.version;
    if (facts.intro.layout == TableLayout::II) {
        return {true, 0x02, "the field list of dBASE II"};
    }
    // An old byte that fits stays, even where the list prefers another.
    if (!intro_lost && version_fits(facts, old)) {
        return {true, old, "kept"};
    }
    const std::vector<std::uint8_t> fitting = fitting_versions(facts);
    if (!intro_lost) {
        // One bit from the old byte: a flipped bit, put back.
        std::vector<std::uint8_t> near;
        for (const std::uint8_t version : fitting) {
            // XOR leaves the differing bits set. With 0x03, 0xF5 and 0xFB fitting, an old 0x01
            // differs by 1, 5 and 6 bits, so 0x03 alone is near.
            if (std::popcount(static_cast<unsigned>(version ^ old)) == 1) {
                near.push_back(version);
            }
        }
        if (near.size() == 1) {
            return {true, near.front(),
                    std::string("one bit from the old byte, and ") + evidence_clause(facts, near.front())};
        }
    }
    // Must follow the one-bit test, which can still decide without a memo file: 0x87 is one bit
    // from 0x83, but two from 0x8B and four from 0xF5.
    if (facts.list.memo_fields && facts.memo.format == MemoFormat::none && !behind_backlink(facts)) {
        return {false, 0, "memo fields, but no memo file beside the table to tell which version byte"};
    }
    const std::uint8_t chosen = fitting.front();
    std::string why = evidence_clause(facts, chosen);
    // A list of 0x30 alone means the fields themselves called for it, so no other choice is
    // mentioned.
    if (chosen == 0x30 && fitting.size() > 1) {
        why += "; nothing tells it from FoxPro 2 (0xF5) as python3-dbf writes it, the other choice";
    }
    if (!behind_backlink(facts) && !facts.list.memo_fields && is_backlink_version(chosen)) {
        why += "; nothing tells it from 0x03, which some libraries write over such fields, the other choice";
    }
    return {true, chosen, why};
}

}  // namespace tabkit
