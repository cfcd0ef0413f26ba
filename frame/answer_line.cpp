#include "answer_line.h"

#include <cstdio>

namespace tabkit {

int read_answer_line()
{
    std::fflush(stdout);  // the question must be out before the wait, on a pipe too
    if (std::feof(stdin) || std::ferror(stdin)) {
        return EOF;
    }
    const int first = std::getc(stdin);
    for (int c = first; c != EOF && c != '\n';) {
        c = std::getc(stdin);
    }
    return first;
}

}  // namespace tabkit
