// tabglean: salvages the field descriptors of a damaged header into a new
// header-only table that tabmend can use as its good file.
#include <cstdio>
#include <new>
#include <string>

#include "checked_io.h"
#include "default_extension.h"
#include "extract_settings.h"
#include "field_scan.h"
#include "file_pair.h"
#include "header_completion.h"
#include "platform.h"
#include "program_run.h"
#include "report.h"
#include "table_layout.h"

namespace {

// The initialisers go by position, so their order must match the members of ProgramTexts;
// neighbouring string literals join into one.
constexpr tabkit::ProgramTexts TABGLEAN_TEXTS{
    "tabglean",
    "TABGLEAN  Kestrow  v%s  %s\n"
    "-- Extracts headers from damaged dBASE II/III/IV file headers\n",
    "107",
    "Jan 26 1990",
    "Usage:  TABGLEAN Bad File  Output file  Type of dBASE file (2,3,4) [/?] \n"
    "                 ? = TABGLEAN Guesses fields",
};

int run(tabkit::FilePair& files, int argc, char** argv)
{
    using namespace tabkit;
    start_run(TABGLEAN_TEXTS, argc, argv);
    files.close_order = CloseOrder::partner_first;
    const std::string bad_name = open_damaged(files, argv[1], "rb");
    const std::string output_name = apply_default_extension(argv[2]);
    // Compared under the final name, after the default extension is applied, and before the open
    // below, whose "wb" mode empties an existing file.
    if (is_same_file(files.damaged, output_name.c_str())) {
        // Creating the output would empty the very table that is to be rescued.
        fatal("Unable to use bad file as output file -> ", output_name);
    }
    files.partner = open_or_fail(output_name, "wb");

    const ExtractSettings settings = settings_from_arguments(argc, argv);
    std::fputs("\tReading damaged header ....\n", stdout);
    const auto field_area = static_cast<long>(intro_size(settings.layout));
    seek_or_fail(files.damaged, field_area, "Unable to seek field location in -> ", bad_name);
    // The output skips its intro for now: the header size and record size are known only after the
    // scan, and complete_header then goes back to the start to write it.
    seek_or_fail(files.partner, field_area, "Unable to seek field location in -> ", output_name);
    std::fputs("\tSelecting fields ....\n", stdout);

    const ScanTotals totals = scan_fields(files, settings, bad_name, output_name);
    // Has to follow the scan directly, since its tail is written where the last accepted slot
    // ended.
    complete_header(files, settings, totals, output_name);

    return finish_run(files, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    // Declared outside the try, so that the handler can still reach the files after run has been
    // unwound.
    tabkit::FilePair files;
    try {
        return run(files, argc, argv);
    } catch (const std::bad_alloc&) {
        tabkit::fatal_out_of_memory(files);
    }
}
