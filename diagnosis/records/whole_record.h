// Whether one record reads whole at a layout: its deletion flag, its values
// as their types allow them, and the way the table's writer aligns them, as
// the records read in step show it. The damaged-stretch walk asks it of every
// record and of many places between them, so the rules are turned once into
// a list of the tests each field needs, and a record is read field by field
// without building a string. Pure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "record_fields.h"

namespace tabkit {

// How the writer aligns each field's values, one entry per field: numbers to
// the right, text to the left.
struct FieldRules {
    std::vector<char> right;
    std::vector<char> left;
    std::vector<char> never_nul;  // none holds a NUL in it
    std::vector<char> nul_seen;   // NULs in it are the writer's, not damage
    std::vector<char> filled;     // a number never blank at either end
};

// What a value's type allows it to hold, where that can fail.
enum class ValueForm : std::uint8_t { any, number, date, logical, block_number };

struct FieldTest {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    ValueForm form = ValueForm::any;
    bool no_nul = false;     // a NUL in it is damage
    bool not_blank = false;  // a blank value is damage
    bool right = false;      // a value that is not blank ends in no blank
    bool left = false;       // ... and begins with none
};

// The tests of the fields that lie inside a record of `record_size` bytes;
// fields that no test could fail are left out.
struct WholeRecordTest {
    std::uint32_t record_size = 0;
    std::vector<FieldTest> fields;
};

WholeRecordTest whole_record_test(const std::vector<RecordField>& fields, const FieldRules& rules,
                                  std::uint32_t record_size);

// A record of the test's size reads whole.
bool reads_whole(const WholeRecordTest& test, std::span<const std::uint8_t> record);

}  // namespace tabkit
