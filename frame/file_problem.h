// A step on a file that failed, noted for the caller to report: what could not
// be done, the file, and the system's reason. tabcheck reports one table's
// problem and goes on to the next; tabrescue ends its run with it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace tabkit {

struct FileProblem {
    std::string_view message;  // "Unable to ... -> "; empty while nothing failed
    std::string name;
    int error = 0;  // errno's value where the system gave a reason, else 0
};

inline bool failed(const FileProblem& problem)
{
    return !problem.message.empty();
}

// Notes the problem, unless one is noted already, and gives false.
bool note_problem(FileProblem& problem, std::string_view message, std::string_view name, int error = 0);

// The message and the name on standard error, then the reason on a line of its own.
void report_problem(const FileProblem& problem);
[[noreturn]] void fatal_problem(const FileProblem& problem);

// The steps on a file that note why they failed: each gives true or a stream,
// or notes the problem (with `message` and `name`) and gives false or nullptr.
std::FILE* open_file_noting(const std::string& name, const char* mode, FileProblem& problem);

// All of `bytes`; a short read counts as failed.
bool read_all(std::FILE* stream, std::span<std::uint8_t> bytes, std::string_view message, std::string_view name,
              FileProblem& problem);

// Up to `bytes.size()` bytes, their count in `got`: fewer at the end of the file,
// a failure where the stream reports an error.
bool read_up_to(std::FILE* stream, std::span<std::uint8_t> bytes, std::size_t& got, std::string_view message,
                std::string_view name, FileProblem& problem);

// To an offset that a long holds (a 16-bit header's end), and to any offset of 64 bits.
bool seek_near(std::FILE* stream, long offset, std::string_view message, std::string_view name,
               FileProblem& problem);
bool seek_far(std::FILE* stream, std::int64_t offset, std::string_view message, std::string_view name,
              FileProblem& problem);

// Size of the file open in `stream`, its position left alone.
bool size_of_file(std::FILE* stream, std::int64_t& size, std::string_view message, std::string_view name,
                  FileProblem& problem);

}  // namespace tabkit
