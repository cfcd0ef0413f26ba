/*
 * Carries a rescue into the files beside the table and takes it back out. Going forward,
 * companion_undo records each file while it is still unchanged, the checks confirm that the plans
 * still fit, and apply_companion_plans writes. Going back, companion_changed_since has to find
 * nothing before restore_companions overwrites or removes a file. Both ways split on `made`: a
 * file mended in place has a list of changes, while one made anew has its whole content as the new
 * bytes of its first change.
 */
#include "companion_writes.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "file_problem.h"
#include "file_sums.h"
#include "json_text.h"
#include "platform.h"
#include "report.h"
#include "table_changes.h"
#include "write_access.h"

namespace tabkit {

namespace {

// The whole of a small file, or false where it cannot be read.
bool read_whole(const std::string& name, ByteBlock& bytes)
{
    std::FILE* file = open_file(name.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    ByteBlock block(1U << 16);
    bytes.clear();
    for (;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file);
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<long>(got));
        if (got < block.size()) {
            break;
        }
    }
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// What a made file should hold in full. The static empty block gives the reference something to
// refer to when a record read from disk lists no changes.
const ByteBlock& made_bytes(const CompanionUndo& companion)
{
    static const ByteBlock none;
    return companion.changes.empty() ? none : companion.changes.front().new_bytes;
}

}  // namespace

// Both slashes count on every system: "data/cust.fpt" gives "cust.fpt", and a name without a
// folder comes back as it is.
std::string file_name_in_folder(const std::string& name)
{
    const auto separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

// Keeps the table's separator: "data/cust.dbf" with "cust.fpt" gives "data/cust.fpt".
std::string beside_table(const std::string& table, const std::string& file_name)
{
    const auto separator = table.find_last_of("/\\");
    return separator == std::string::npos ? file_name : table.substr(0, separator + 1) + file_name;
}

std::vector<CompanionUndo> companion_undo(const std::vector<FilePlan>& plans)
{
    std::vector<CompanionUndo> undo;
    for (const FilePlan& plan : plans) {
        CompanionUndo companion{file_name_in_folder(plan.name), plan.made, plan.size,
                                size_after(plan.size, plan.changes), plan.changes};
        if (plan.made) {
            // Nothing is read for a file that is not there yet; its sum comes from the planned
            // bytes. front() relies on a made plan having at least one change.
            companion.sums.after = add_to_sum(SUM_START, plan.changes.front().new_bytes);
        } else {
            FileProblem problem;
            std::FILE* file = open_file_noting(plan.name, "rb", problem);
            const bool summed = file != nullptr &&
                                sums_of_rescue(file, plan.name, plan.size, plan.changes, companion.sums, problem);
            if (file != nullptr) {
                std::fclose(file);
            }
            if (!summed) {
                fatal_problem(problem);
            }
        }
        undo.push_back(companion);
    }
    return undo;
}

void check_companions_as_planned(const std::vector<FilePlan>& plans)
{
    for (const FilePlan& plan : plans) {
        // This answer stands for a file to be made; for one to be changed it is replaced below.
        bool as_planned = !file_exists(plan.name.c_str());
        FileProblem problem;
        if (!plan.made) {
            std::FILE* file = open_file_noting(plan.name, "rb", problem);
            as_planned = file != nullptr && still_as_planned(file, plan.name, plan.size, plan.changes, problem);
            if (file != nullptr) {
                std::fclose(file);
            }
        }
        // Asked before as_planned, so that a file that cannot be opened or read is reported with
        // its own reason and not as changed.
        if (failed(problem)) {
            fatal_problem(problem);
        }
        if (!as_planned) {
            fatal_with_detail("Unable to rescue, the file has changed since it was read -> ", plan.name,
                              NOTHING_APPLIED);
        }
    }
}

// Letter case is ignored. For "data/Cust.dbf" the names "cust.FPT" and "CUST.cpg" pass, while
// "cust2.fpt" does not.
bool is_rescue_companion(const std::string& table, const std::string& file_name)
{
    const auto upper = [](std::string text) {
        for (char& c : text) {
            // toupper is undefined for negative values, which a plain char above 127 can be.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return text;
    };
    const std::string own = file_name_in_folder(table);
    // Only the last extension goes: "a.b.dbf" leaves "a.b". Without a dot rfind gives npos, and
    // the whole name is the stem.
    const std::string stem = own.substr(0, own.rfind('.'));
    const std::string name = upper(file_name);
    return name == upper(stem) + ".DBT" || name == upper(stem) + ".FPT" || name == upper(stem) + ".CPG";
}

void check_companion_access(const std::vector<FilePlan>& plans)
{
    for (const FilePlan& plan : plans) {
        if (plan.made) {
            if (file_exists(plan.name.c_str())) {
                fatal_with_detail("Unable to make the memo file, a file of that name is there -> ", plan.name, "");
            }
            continue;
        }
        // Mode "r+b" neither creates nor empties a file, so this trial leaves it as it was.
        std::FILE* file = open_file(plan.name.c_str(), "r+b");
        if (file == nullptr) {
            fatal_with_detail("Unable to open for writing -> ", plan.name, reason_text(errno));
        }
        std::fclose(file);
    }
}

// Takes the plans in order and ends the run at the first failure, so files before it may be
// finished and those behind it untouched. The undo has to cope with that mixture.
void apply_companion_plans(const std::vector<FilePlan>& plans, const std::string& undo)
{
    for (const FilePlan& plan : plans) {
        if (plan.made) {
            // Whole on the disk under a name of its own first: the memo file's name is never on a part of it.
            const std::string partial = plan.name + ".partial";
            std::FILE* file = create_new_file(partial.c_str());
            const ByteBlock& bytes = plan.changes.front().new_bytes;
            bool done = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                        flush_to_disk(file) == 0;
            // Kept now, because the fclose below may set errno anew.
            int error = errno;
            const bool closed = file != nullptr && std::fclose(file) == 0;
            // A failed close can mean lost bytes, so the file gets its real name only after a good
            // one.
            done = done && closed;
            if (done && rename_without_replacing(partial.c_str(), plan.name.c_str()) != 0) {
                error = errno;
                done = false;
            }
            if (!done) {
                remove_file(partial.c_str());
            }
            // The new name lives in the folder, which needs its own flush. A failure here leaves
            // the finished file in place under that name.
            if (done && flush_folder_to_disk(plan.name.c_str()) != 0) {
                error = errno;
                done = false;
            }
            if (!done) {
                report_with_detail("Unable to write the rescue into -> ", plan.name, reason_text(error));
                fatal_with_detail("The undo file keeps what the table held -> ", undo, "");
            }
            continue;
        }
        FileProblem problem;
        std::FILE* file = open_file_noting(plan.name, "r+b", problem);
        if (file == nullptr) {
            report_problem(problem);
            fatal_with_detail("The undo file keeps what the table held -> ", undo, "");
        }
        // Ends the run itself on failure, so the lines after it are reached only when all changes
        // are on the disk.
        apply_changes(file, plan.name, undo, plan.changes);
        std::fclose(file);
    }
}

std::string companion_changed_since(const std::string& table, const UndoRecord& record)
{
    for (const CompanionUndo& companion : record.companions) {
        const std::string name = beside_table(table, companion.name);
        // The name comes out of the undo file, so it is checked before the file is opened or
        // compared.
        if (!is_rescue_companion(table, companion.name)) {
            return name;
        }
        if (companion.made) {
            // Not made yet, or made whole: it is removed only where it holds what the rescue made, to the byte.
            ByteBlock now;
            if (!file_exists(name.c_str())) {
                continue;
            }
            if (!read_whole(name, now) || now != made_bytes(companion) ||
                static_cast<std::int64_t>(now.size()) != companion.rescued_size) {
                return name;
            }
            continue;
        }
        FileProblem problem;
        std::FILE* file = open_file_noting(name, "rb", problem);
        if (file == nullptr) {
            // A file that cannot be opened ends the run instead of counting as changed.
            fatal_problem(problem);
        }
        const bool holds = file_as_rescue_left(file, name, file_record(companion, record.format));
        std::fclose(file);
        if (!holds) {
            return name;
        }
    }
    return {};
}

// Does not compare a made file or a mended one with the record again: call it only after
// companion_changed_since gave an empty name.
std::vector<std::string> restore_companions(const std::string& table, const UndoRecord& record)
{
    std::vector<std::string> done;
    for (const CompanionUndo& companion : record.companions) {
        const std::string name = beside_table(table, companion.name);
        if (companion.made) {
            if (!file_exists(name.c_str())) {
                // A rescue cut off before it named the file: what it wrote of it goes too, and nothing else.
                const std::string partial = name + ".partial";
                ByteBlock part;
                const ByteBlock& made = made_bytes(companion);
                // The part must be a beginning of the planned bytes: with 1024 planned, the first
                // 512 are removed, but 512 with one byte different stay. The size is compared
                // first, as std::equal would otherwise read past the end of `made`.
                if (read_whole(partial, part) && part.size() <= made.size() &&
                    std::equal(part.begin(), part.end(), made.begin()) && remove_file(partial.c_str()) == 0) {
                    done.push_back("\tRemoved " + utf8_visible(partial) + ", which the rescue began\n");
                }
                // A missing file is no failure, so an undo that was cut off can be run again.
                continue;
            }
            if (remove_file(name.c_str()) != 0) {
                fatal_with_detail("Unable to remove the file the rescue made -> ", name, reason_text(errno));
            }
            done.push_back("\tRemoved " + utf8_visible(name) + ", which the rescue made\n");
            continue;
        }
        FileProblem problem;
        std::FILE* file = open_file_noting(name, "r+b", problem);
        if (file == nullptr) {
            fatal_problem(problem);
        }
        restore_table(file, name, file_record(companion, record.format));
        std::fclose(file);
        done.push_back("\tRestored " + utf8_visible(name) + " as it was before the rescue\n");
    }
    return done;
}

}  // namespace tabkit
