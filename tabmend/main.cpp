// tabmend: repairs a damaged table in place with the header block of a sound
// table of the same structure and a new record count.
#include <new>
#include <string>

#include "file_pair.h"
#include "header_repair.h"
#include "program_run.h"
#include "report.h"

namespace {

constexpr tabkit::ProgramTexts TABMEND_TEXTS{
    "tabmend",
    "TABMEND  Kestrow  v%s  %s\n-- Repairs damaged dBASE II/III/IV file headers\n",
    "126",
    "Feb 15 1990",
    "Usage:  TABMEND  Bad File  Good File  # of Records | ?",
};

int run(tabkit::FilePair& files, int argc, char** argv)
{
    using namespace tabkit;
    start_run(TABMEND_TEXTS, argc, argv);
    files.close_order = CloseOrder::damaged_first;
    const std::string bad_name = open_damaged(files, argv[1], "r+b");
    const std::string good_name = open_partner(files, argv[2], "rb");

    repair_header(files, bad_name, good_name, argv[3]);

    // The header is in place by now: a lost summary must not read as a failed repair.
    return finish_run(files, 0, "The header was written to -> " + bad_name);
}

}  // namespace

int main(int argc, char** argv)
{
    tabkit::FilePair files;
    try {
        return run(files, argc, argv);
    } catch (const std::bad_alloc&) {
        tabkit::fatal_out_of_memory(files);
    }
}
