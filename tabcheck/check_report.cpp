#include "check_report.h"

#include <cinttypes>
#include <cstdio>

#include "field_listing.h"
#include "tool_frame.h"

namespace tabkit {

namespace {

bool is_safe_in_shell(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-' || c == '/' || c == '+' || c == ',' || c == ':' ||
           c == '@' || c == '%';
}

void print_command(const std::string& command)
{
    std::printf("\t\t%s\n", command.c_str());
}

}  // namespace

std::string shell_word(const std::string& word)
{
    bool safe = !word.empty() && word[0] != '-';
    for (const char c : word) {
        safe = safe && is_safe_in_shell(c);
    }
    if (safe) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string salvage_name(const std::string& table_name)
{
    const auto last_dot = table_name.rfind('.');
    const auto last_separator = table_name.find_last_of("/\\");
    const bool has_extension =
        last_dot != std::string::npos &&
        (last_separator == std::string::npos || last_dot > last_separator + 1);
    return (has_extension ? table_name.substr(0, last_dot) : table_name) + "_SALVAGE.DBF";
}

void print_header_part(const std::string& name, const HeaderCheck& header, std::int64_t file_size,
                       std::span<const std::uint8_t> head)
{
    std::fputs("\n", stdout);
    std::printf("\t     Table name: %s\n", name.c_str());
    std::printf("\t         layout: %s\n", header.layout == TableLayout::II ? "dBASE II" : "dBASE III/IV");
    std::printf("\t   version byte: 0x%02X\n", static_cast<unsigned>(header.version));
    std::printf("\t   last updated: %04u-%02u-%02u\n", 1900U + header.date.year,
                static_cast<unsigned>(header.date.month), static_cast<unsigned>(header.date.day));
    std::printf("\t   record count: %" PRIu32 "\n", header.stated_count);
    std::printf("\t    header size: %u\n", static_cast<unsigned>(header.stated_header_size));
    std::printf("\t    record size: %u\n", static_cast<unsigned>(header.stated_record_size));
    std::printf("\t      file size: %" PRId64 "\n", file_size);

    std::fputs("\n\tFields ....\n", stdout);
    const std::size_t slot = slot_size(header.layout);
    for (unsigned k = 0; k < header.slots_listed; ++k) {
        print_listing_line(header.layout, head.subspan(intro_size(header.layout) + k * slot, slot), k + 1);
    }
    const char* ending = header.layout == TableLayout::II
                             ? (header.fields == II_SLOT_COUNT ? "filling all 32 slots" : "ending at a blank slot")
                             : (header.terminated ? "ending at the header terminator"
                                                  : "with no header terminator behind them");
    std::printf("\t    descriptors: %u, %s\n", static_cast<unsigned>(header.fields), ending);
    std::printf("\t  by the fields: header size %" PRIu32 ", record size %" PRIu32 "\n",
                header.backlink == Backlink::present ? header.implied_header_size + BACKLINK_SIZE
                                                     : header.implied_header_size,
                header.implied_record_size);
}

int print_findings_and_verdict(const std::string& name, const TableFacts& facts)
{
    const HeaderCheck& header = facts.header;
    const TailCheck& tail = facts.tail;
    int findings = 0;
    const bool list_whole = header.terminated && header.fields > 0;

    if (!header.version_known) {
        warn("WARNING - Version byte 0x%02X is none that a dBASE table carries",
             static_cast<unsigned>(header.version));
        ++findings;
    }
    if (header.layout == TableLayout::III_IV && !header.terminated) {
        warn("WARNING - No header terminator behind the field descriptors");
        ++findings;
    }
    if (list_whole && !header.header_size_fits) {
        const unsigned stated = header.stated_header_size;
        const std::uint32_t plain = header.implied_header_size;
        if (header.backlink == Backlink::cannot_tell) {
            warn("WARNING - Stated header size %u is neither %" PRIu32 " nor %" PRIu32
                 " with a backlink; the version byte cannot tell which", stated, plain, plain + BACKLINK_SIZE);
        } else if (header.backlink == Backlink::present) {
            warn("WARNING - Stated header size %u differs from where the descriptors and the backlink end, %" PRIu32,
                 stated, plain + BACKLINK_SIZE);
        } else {
            warn("WARNING - Stated header size %u differs from where the descriptors end, %" PRIu32, stated, plain);
        }
        ++findings;
    }
    if (list_whole && !header.record_size_fits) {
        warn("WARNING - Stated record size %u differs from 1 + the field lengths, %" PRIu32,
             static_cast<unsigned>(header.stated_record_size), header.implied_record_size);
        ++findings;
    }

    std::fputs("\n\tWalking records ....\n", stdout);
    bool count_off = false;
    bool partial = false;
    bool no_marker = false;
    if (!tail.computable) {
        std::printf("\t     size gives: no count (%s)\n",
                    header.record_size == 0 ? "record size 0" : "the file ends inside the header");
        if (header.record_size == 0) {
            warn("WARNING - Record size is 0: the records cannot be counted");
        } else {
            warn("WARNING - The file ends inside its header of %" PRIu32 " bytes", header.header_size);
        }
        ++findings;
    } else {
        std::printf("\t     size gives: %" PRId64 " records\n", tail.records);
        partial = tail.left_over > 0 && facts.first_left_over != EOF_MARKER;
        no_marker = tail.left_over == 0;
        if (no_marker) {
            std::fputs("\t      left over: nothing\n", stdout);
        } else if (partial) {
            std::printf("\t      left over: %" PRId64 " bytes, a partial record\n", tail.left_over);
        } else if (tail.left_over == 1) {
            std::fputs("\t      left over: an end-of-file marker\n", stdout);
        } else {
            std::printf("\t      left over: an end-of-file marker and %" PRId64 " bytes behind it\n",
                        tail.left_over - 1);
        }
        std::printf("\t   record flags: %" PRId64 " in use, %" PRId64 " deleted, %" PRId64 " neither\n",
                    tail.records - facts.flags.deleted - facts.flags.odd_flags, facts.flags.deleted,
                    facts.flags.odd_flags);
        count_off = header.stated_count != tail.records;
        if (count_off) {
            warn("WARNING - Stated record count %" PRIu32 " differs from the size's %" PRId64,
                 header.stated_count, tail.records);
            ++findings;
        }
        if (no_marker) {
            warn("WARNING - No end-of-file marker behind the last record");
            ++findings;
        } else if (partial) {
            warn("WARNING - A partial record of %" PRId64 " bytes at the end", tail.left_over);
            ++findings;
        } else if (tail.left_over > 1) {
            warn("WARNING - %" PRId64 " bytes behind the end-of-file marker", tail.left_over - 1);
            ++findings;
        }
        if (facts.flags.odd_flags > 0) {
            warn("WARNING - %" PRId64 " records begin with neither a blank nor \"*\", the first is record %" PRId64,
                 facts.flags.odd_flags, facts.flags.first_odd + 1);
            ++findings;
        }
    }

    if (findings == 0) {
        std::fputs("\n\t        verdict: sound\n", stdout);
        return 0;
    }
    std::fputs("\n\t        verdict: not sound\n", stdout);
    const std::string table = shell_word(name);
    const std::string salvage = shell_word(salvage_name(name));
    const bool intro_off = list_whole && (!header.header_size_fits || !header.record_size_fits ||
                                          !header.version_known);
    if (!list_whole) {
        std::fputs("\tThe field descriptors are gone too, so tabglean has nothing to salvage.\n"
                   "\tOnly a sound table of the same structure (SOUND) can rescue it:\n", stdout);
        print_command("tabmend " + table + " SOUND ?");
    } else if (intro_off) {
        std::fputs("\tThe field descriptors survived, the intro did not. Rescue it with:\n", stdout);
        if (header.layout == TableLayout::II) {
            print_command("tabglean " + table + " " + salvage + " 2");
        } else if (header.salvage_guess_stops) {
            print_command("tabglean " + table + " " + salvage + (header.fields > 128 ? " 4" : " 3") + " /?");
        } else {
            print_command("tabglean " + table + " " + salvage + (header.fields > 128 ? " 4" : " 3"));
            std::printf("\t\t(answer Y for fields 1 to %u and n for field %u)\n",
                        static_cast<unsigned>(header.fields), header.fields + 1U);
        }
        print_command("tabmend " + table + " " + salvage + " ?");
    } else if (count_off || partial) {
        std::fputs("\tThe header is sound but for its record count. Rescue it with:\n", stdout);
        print_command("tabmend " + table + " " + table + " ?");
    }
    if (list_whole && tail.computable && (partial || no_marker)) {
        if (partial) {
            print_command("truncate -s " + std::to_string(header.header_size + tail.records * header.record_size) +
                          " " + table);
        }
        print_command("printf '\\032' >> " + table);
    }
    if (list_whole && intro_off) {
        std::fputs("\tor, with a sound table of the same structure (SOUND) at hand, in place of tabglean:\n",
                   stdout);
        print_command("tabmend " + table + " SOUND ?");
    }
    if (facts.flags.odd_flags > 0) {
        std::fputs("\tRecords that begin with neither a blank nor \"*\" are damaged themselves,\n"
                   "\tor the records do not lie where the header says: no header rescue mends that.\n",
                   stdout);
    }
    std::printf("\tThen check again: tabcheck %s\n", table.c_str());
    return findings;
}

}  // namespace tabkit
