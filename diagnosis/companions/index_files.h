// The index files beside a table: the structural or production index that
// byte 28's bit 0x01 says belongs to it, and every index that goes stale when
// a rescue changes the records' count or extent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "companion_files.h"

namespace tabkit {

inline constexpr std::size_t TABLE_FLAGS_BYTE = 28;
inline constexpr std::uint8_t STRUCTURAL_INDEX_FLAG = 0x01;
inline constexpr std::uint8_t VISUAL_FOXPRO_MEMO_FLAG = 0x02;  // a Visual FoxPro table with a memo file
inline constexpr std::uint8_t DATABASE_FLAG = 0x04;            // part of a database container

// Which index the flag names for a version byte: FoxPro's .CDX, dBASE IV's
// .MDX, or either (0x03 tables are written by both families).
enum class IndexFamily { cdx, mdx, either };

IndexFamily index_family(std::uint8_t version);

// "T.CDX", "T.MDX" or "T.CDX or T.MDX", named after the table.
std::string structural_index_names(const std::string& table_name, std::uint8_t version);

// An index of the family lies beside the table.
bool structural_index_beside(const std::vector<CompanionFile>& files, std::uint8_t version);

// The index files beside the table, as found.
std::vector<std::string> index_file_names(const std::vector<CompanionFile>& files);

}  // namespace tabkit
