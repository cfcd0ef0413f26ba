// The programs' fixed texts as the tests expect them: the banners every run
// opens with on standard error, and the usage texts.
#pragma once

#include <string>

namespace tabkit::test {

inline const std::string MEND_BANNER =
    "TABMEND  Kestrow  v126  Feb 15 1990\n-- Repairs damaged dBASE II/III/IV file headers\n";
inline const std::string GLEAN_BANNER =
    "TABGLEAN  Kestrow  v107  Jan 26 1990\n"
    "-- Extracts headers from damaged dBASE II/III/IV file headers\n";
inline const std::string CHECK_BANNER =
    "TABCHECK  Kestrow  v100  Dec 22 2026\n-- Checks dBASE II/III/IV files for header damage\n";
inline const std::string RESCUE_BANNER =
    "TABRESCUE  Kestrow  v100  Dec 22 2026\n-- Rescues damaged dBASE II/III/IV file headers, with an undo file\n";

inline const std::string MEND_USAGE = "Usage:  TABMEND  Bad File  Good File  # of Records | ?\n";
inline const std::string GLEAN_USAGE =
    "Usage:  TABGLEAN Bad File  Output file  Type of dBASE file (2,3,4) [/?] \n"
    "                 ? = TABGLEAN Guesses fields\n";
inline const std::string CHECK_USAGE = "Usage:  TABCHECK Table\n";
inline const std::string RESCUE_USAGE =
    "Usage:  TABRESCUE [--yes | --dry-run] Table [Sound table]\n"
    "        TABRESCUE --undo Table\n";

}  // namespace tabkit::test
