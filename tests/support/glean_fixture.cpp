/*
 * Builds a small table of people and the texts and bytes that tests expect for it. The slots and
 * records are made once and shared by the intact table, the one with a ruined intro and the
 * listing, so a change to a field must be carried through to the records and listing lines.
 */
#include "glean_fixture.h"

#include <cstdio>

namespace tabkit::test {

std::vector<Bytes> people_slots()
{
    return {slot3("NAME", 'C', 10), slot3("AGE", 'N', 3), slot3("BORN", 'D', 8)};
}

Bytes people_records()
{
    // A record is the deletion mark plus fields of 10, 3 and 8 characters, 22 bytes, so the blanks
    // inside the text count.
    return bytes_of(" Alice      3019900101") + bytes_of(" Bob        4119830515");
}

Bytes people_table()
{
    return table3(people_slots(), people_records(), 2);
}

std::string people_listing()
{
    return PEOPLE_LINES[0] + PEOPLE_LINES[1] + PEOPLE_LINES[2];
}

std::string page_prompts(unsigned count)
{
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        text += PAGE_PROMPT;
    }
    return text;
}

Bytes people_with_wrecked_intro()
{
    // The filler keeps the intro's 32 bytes, so the slots still start at their usual offset.
    Bytes table = Bytes(32, 0xEE);
    for (const auto& slot : people_slots()) {
        table = table + slot;
    }
    return table + Bytes{0x0D} + people_records() + Bytes{0x1A};
}

std::string listing_line(unsigned number, const std::string& name, char type, unsigned length,
                         unsigned decimals)
{
    char line[128];
    std::snprintf(line, sizeof line, "\t     %3u  %-10s %c %3u %2u\n", number, name.c_str(), type,
                  length, decimals);
    return line;
}

std::string glean_summary(const std::string& name, const std::string& type,
                          unsigned header_size, unsigned total_fields, unsigned record_size)
{
    return WRITING_INTRO + "\n\tFixed header name: " + name + "\n\t             type: " + type +
           "\n\t      Header size: " + std::to_string(header_size) +
           "\n\t     Total fields: " + std::to_string(total_fields) +
           "\n\t      Record size: " + std::to_string(record_size) + "\n";
}

Bytes header_only3(const std::vector<Bytes>& slots)
{
    unsigned record_size = 1;
    Bytes all_slots;
    for (const auto& slot : slots) {
        // Byte 16 is the field length; 10, 3 and 8 give 1 + 21 = 22.
        record_size += slot[16];
        all_slots = all_slots + slot;
    }
    const auto header_size = static_cast<std::uint16_t>(32U * slots.size() + 33U);
    const Bytes intro = fixed_intro3(header_size, static_cast<std::uint16_t>(record_size));
    return intro + all_slots + Bytes{0x0D, 0x1A};
}

}  // namespace tabkit::test
