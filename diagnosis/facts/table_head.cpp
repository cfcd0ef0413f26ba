/*
 * Opens a table and reads its head for the checks that follow; an empty vector means the file was
 * refused or could not be read, with the reason in the problem.
 */
#include "table_head.h"

#include "descriptor_walk.h"
#include "not_a_table.h"
#include "table_kinds.h"
#include "table_layout.h"

namespace tabkit {

std::FILE* open_table(const std::string& name, const char* mode, FileProblem& problem)
{
    std::FILE* table = open_file_noting(name, mode, problem);
    // The C library allows setvbuf only before any other operation on the stream.
    if (table != nullptr) {
        std::setvbuf(table, nullptr, _IONBF, 0);
    }
    return table;
}

std::vector<std::uint8_t> read_table_head(std::FILE* table, const std::string& name, std::int64_t& file_size,
                                          FileProblem& problem)
{
    std::vector<std::uint8_t> head(DESCRIPTOR_HEAD_SIZE);
    std::size_t got = 0;
    if (!size_of_file(table, file_size, "Unable to find file info on -> ", name, problem) ||
        !seek_near(table, 0, "Unable to seek BOF in -> ", name, problem) ||
        !read_up_to(table, head, got, "Unable to read header from -> ", name, problem)) {
        return {};
    }
    // Tested ahead of the length check, which an empty file would fail too, with a less telling
    // report.
    if (file_size == 0) {
        note_problem(problem, EMPTY_FILE, name);
        return {};
    }
    if (got < HEADER_PREFIX_SIZE) {
        note_problem(problem, "Unable to read header length from -> ", name);
        return {};
    }
    // Drops the zeros the vector was filled with beyond the bytes read, so none pass for file
    // content.
    head.resize(got);
    if (looks_like_dbase7(head)) {
        // Another layout: its descriptors read as II or III/IV slots would be nonsense.
        note_problem(problem, DBASE7_REFUSAL, name);
        return {};
    }
    return head;
}

}  // namespace tabkit
