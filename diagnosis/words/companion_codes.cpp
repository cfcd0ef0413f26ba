/*
 * Maps each kind of companion file to the fixed word that reports carry; the switch has no
 * default, and a value outside the enumerators falls through to the empty string.
 */
#include "companion_codes.h"

namespace tabkit {

const char* companion_kind_code(CompanionKind kind)
{
    switch (kind) {
    case CompanionKind::dbt: return "dbt";
    case CompanionKind::fpt: return "fpt";
    case CompanionKind::cdx: return "cdx";
    case CompanionKind::mdx: return "mdx";
    case CompanionKind::ndx: return "ndx";
    case CompanionKind::ntx: return "ntx";
    case CompanionKind::idx: return "idx";
    case CompanionKind::cpg: return "cpg";
    case CompanionKind::shx: return "shx";
    case CompanionKind::shp: return "shp";
    case CompanionKind::prj: return "prj";
    }
    return "";
}

}  // namespace tabkit
