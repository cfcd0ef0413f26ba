// The facts of a table given as bytes, read from a temporary file as the
// programs read them (no memo file is looked for).
#pragma once

#include <cstdio>

#include <gtest/gtest.h>

#include "record_placement.h"
#include "table_facts.h"
#include "table_fixture.h"

namespace tabkit::test {

inline TableFacts facts_from_bytes(const Bytes& table)
{
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    std::fwrite(table.data(), 1, table.size(), file);
    std::fflush(file);
    TableFacts facts = read_header_facts(table, static_cast<std::int64_t>(table.size()));
    FileProblem problem;
    facts.placement = place_records(file, facts.file_size, facts.list, facts.intro.header_size,
                                    facts.intro.record_size, "T.DBF", problem);
    EXPECT_FALSE(failed(problem)) << problem.message << problem.name;
    std::fclose(file);
    return facts;
}

}  // namespace tabkit::test
