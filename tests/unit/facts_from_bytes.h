// The facts of a table given as bytes, read from a temporary file as the
// programs read them (a memo file is looked for beside T.DBF in the working folder).
#pragma once

#include <cstdio>

#include <gtest/gtest.h>

#include "record_placement.h"
#include "table_facts.h"
#include "table_fixture.h"
#include "table_source.h"

namespace tabkit::test {

inline TableFacts facts_from_bytes(const Bytes& table)
{
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    std::fwrite(table.data(), 1, table.size(), file);
    std::fflush(file);
    TableFacts facts = read_header_facts(table, static_cast<std::int64_t>(table.size()));
    TableSource source = file_source(file, "T.DBF", facts.file_size);
    find_records(source, table, facts);
    EXPECT_FALSE(failed(source.problem)) << source.problem.message << source.problem.name;
    std::fclose(file);
    return facts;
}

}  // namespace tabkit::test
