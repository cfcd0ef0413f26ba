/*
 * Carries out file steps whose failures are written into a FileProblem for the caller. The steps
 * pass their failure through note_problem, which keeps the first one, so several steps can share
 * one record that is looked at once at the end. That record then goes to report_problem, which
 * returns, or to fatal_problem, which does not.
 */
#include "file_problem.h"

#include <cerrno>

#include "platform.h"
#include "report.h"

namespace tabkit {

namespace {

// A read that stopped short of the file's end failed, and errno tells why.
int read_error(std::FILE* stream)
{
    // The end of the file alone gives 0: a file that is merely too short sets no errno, and an old
    // value would name a false reason.
    return std::ferror(stream) != 0 || std::feof(stream) == 0 ? errno : 0;
}

}  // namespace

bool note_problem(FileProblem& problem, std::string_view message, std::string_view name, int error)
{
    // The message doubles as the failure mark, so it must not be empty. It is kept as a view, so
    // its text must outlive the problem; the name is copied.
    if (!failed(problem)) {
        problem.message = message;
        problem.name = std::string(name);
        problem.error = error;
    }
    return false;
}

void report_problem(const FileProblem& problem)
{
    report_with_detail(problem.message, problem.name, reason_text(problem.error));
}

void fatal_problem(const FileProblem& problem)
{
    fatal_with_detail(problem.message, problem.name, reason_text(problem.error));
}

std::FILE* open_file_noting(const std::string& name, const char* mode, FileProblem& problem)
{
    // Cleared first so that an open that fails without setting errno does not report an earlier
    // call's error.
    errno = 0;
    std::FILE* stream = open_file(name.c_str(), mode);
    if (stream == nullptr) {
        note_problem(problem, "Unable to open -> ", name, errno);
    }
    return stream;
}

bool read_all(std::FILE* stream, std::span<std::uint8_t> bytes, std::string_view message, std::string_view name,
              FileProblem& problem)
{
    if (std::fread(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        return note_problem(problem, message, name, read_error(stream));
    }
    return true;
}

bool read_up_to(std::FILE* stream, std::span<std::uint8_t> bytes, std::size_t& got, std::string_view message,
                std::string_view name, FileProblem& problem)
{
    got = std::fread(bytes.data(), 1, bytes.size(), stream);
    // A short count without the error flag is a success, so the caller has to check got.
    if (got != bytes.size() && std::ferror(stream) != 0) {
        return note_problem(problem, message, name, errno);
    }
    return true;
}

bool seek_near(std::FILE* stream, long offset, std::string_view message, std::string_view name,
               FileProblem& problem)
{
    if (std::fseek(stream, offset, SEEK_SET) != 0) {
        return note_problem(problem, message, name, errno);
    }
    return true;
}

bool seek_far(std::FILE* stream, std::int64_t offset, std::string_view message, std::string_view name,
              FileProblem& problem)
{
    if (seek_file(stream, offset) != 0) {
        return note_problem(problem, message, name, errno);
    }
    return true;
}

bool size_of_file(std::FILE* stream, std::int64_t& size, std::string_view message, std::string_view name,
                  FileProblem& problem)
{
    if (get_file_size(stream, &size) != 0) {
        return note_problem(problem, message, name, errno);
    }
    return true;
}

}  // namespace tabkit
