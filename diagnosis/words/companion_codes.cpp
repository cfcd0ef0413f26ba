#include "companion_codes.h"

namespace tabkit {

const char* companion_damage_code(Damage kind)
{
    switch (kind) {
    case Damage::memo_file_missing: return "memo-file-missing";
    case Damage::memo_kind: return "memo-kind";
    case Damage::memo_unreadable: return "memo-unreadable";
    case Damage::memo_header_cut: return "memo-header-cut";
    case Damage::memo_block_size: return "memo-block-size";
    case Damage::memo_next_free: return "memo-next-free";
    case Damage::memo_next_free_past_end: return "memo-next-free-past-end";
    case Damage::memo_pointer: return "memo-pointer";
    case Damage::memo_pointers_more: return "memo-pointers-more";
    case Damage::index_missing: return "index-missing";
    case Damage::shapes_lost: return "shapes-lost";
    default: return nullptr;
    }
}

const char* companion_note_code(Note kind)
{
    return kind == Note::shapes_more ? "shapes-more" : nullptr;
}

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
