/*
 * Turns a run's two file arguments into open streams in the shared FilePair, and closes them in
 * the order the pair names. Both openings go through table_file_name, so the name they return, not
 * the argument, is the one that was opened.
 */
#include "file_pair.h"

#include "checked_io.h"
#include "default_extension.h"

namespace tabkit {

namespace {

void close_one(std::FILE*& stream)
{
    if (stream != nullptr) {
        std::fclose(stream);
        // With the caller's own pointer nulled, a second close_files skips this stream instead of
        // closing it twice.
        stream = nullptr;
    }
}

}  // namespace

std::string open_damaged(FilePair& files, const char* argument, const char* mode)
{
    const std::string name = table_file_name(argument);
    files.damaged = open_or_fail(name, mode);
    return name;
}

std::string open_partner(FilePair& files, const char* argument, const char* mode)
{
    const std::string name = table_file_name(argument);
    files.partner = open_or_fail(name, mode);
    return name;
}

void close_files(FilePair& files)
{
    if (files.close_order == CloseOrder::damaged_first) {
        close_one(files.damaged);
        close_one(files.partner);
    } else {
        close_one(files.partner);
        close_one(files.damaged);
    }
}

}  // namespace tabkit
