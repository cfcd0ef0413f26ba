// The facts of a table given as bytes, read as the programs read them but
// through a TableSource over the bytes themselves: no file is opened, and no
// folder is listed, so nothing lies beside the table.
#pragma once

#include <gtest/gtest.h>

#include "folder_listing.h"
#include "record_placement.h"
#include "table_facts.h"
#include "table_fixture.h"
#include "table_source.h"

namespace tabkit::test {

// The bytes as the whole table: its "head" stands for every byte of it.
inline TableSource source_over(const Bytes& table, FolderListing& listing)
{
    TableSource source;
    source.name = "T.DBF";
    source.size = static_cast<std::int64_t>(table.size());
    source.file_bytes = source.size;
    source.head = table;
    // The folder of T.DBF, listed already and empty.
    listing.folder = table_folder(source.name);
    listing.listed = true;
    source.listing = &listing;
    return source;
}

inline TableFacts facts_from_bytes(const Bytes& table)
{
    TableFacts facts = read_header_facts(table, static_cast<std::int64_t>(table.size()));
    FolderListing listing;
    TableSource source = source_over(table, listing);
    find_records(source, table, facts);
    EXPECT_FALSE(failed(source.problem)) << source.problem.message << source.problem.name;
    return facts;
}

}  // namespace tabkit::test
