#include "file_pair.h"

namespace tabkit {

FilePair files;

namespace {

void close_one(std::FILE*& stream)
{
    if (stream != nullptr) {
        std::fclose(stream);
        stream = nullptr;
    }
}

}  // namespace

void close_files()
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
