// Failing devices and hostile file systems, one row each: the message, the
// exit status, what reached standard output, and no file that lost a byte.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glean_fixture.h"
#include "program_pages.h"
#include "run_program.h"
#include "table_fixture.h"
#include "table_kinds_fixture.h"

namespace tabkit::test {
namespace {

namespace fs = std::filesystem;

// What tabmend prints before each step, in order. A row adds up the steps reached before the
// failure: a good file that cannot be read shows the first alone, a failed header write shows all
// three.
const std::string MEND_STEPS[] = {"\tReading clean header ....\n", "\tSetting record count ....\n",
                                  "\tWriting clean header .... \n"};

enum class Program { tabmend, tabglean };

// A run as nobody then meets the modes as a user who owns the files would.
void give_to_nobody(const fs::path& path)
{
    // Root alone may give a file away, so a run by any other user leaves the owner as it was. A
    // failed ASSERT returns from this helper, not from the caller, which goes on and is marked as
    // failed.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
}

// What a row does to the scratch directory before the run.
enum class Scene {
    none,
    bad_read_only,    // BAD.DBF mode 0444, run as nobody
    good_unreadable,  // GOOD.DBF mode 0000, run as nobody
    directory,        // DIR.DBF is a directory
    locked_directory, // LOCKED/ may not be written, run as nobody
    hard_link,        // HARD.DBF is a second name of BAD.DBF
    symbolic_link,    // SOFT.DBF points at BAD.DBF
    full_device,      // FULL.DBF points at /dev/full
    pipe,             // PIPE.DBF points at standard input, a pipe
    fifo,             // FIFO.DBF is a named pipe that no one writes to: opening it would wait for ever
};

// One row of the first suite. It has no field for the exit status, since the test demands 2 of
// each row. The label is also the key into WINDOWS_OPEN_FAILS, so a row named there must be
// renamed in both places.
struct FaultCase {
    const char* label;
    Program program;
    Scene setup;
    std::vector<std::string> arguments;
    std::string out;
    std::string err;  // behind the banner
    // Added to the snapshot taken before the run. A name that was there already keeps its old
    // bytes, so this can announce new files but cannot excuse a changed one.
    std::map<std::string, Bytes> created;  // regular files the run may leave, with their bytes
};

// Windows opens no directory as a file: there these rows end at the open,
// with nothing written and nothing created.
const std::map<std::string, std::string> WINDOWS_OPEN_FAILS{
    {"mend_good_directory", "Unable to open -> DIR.DBF\n"},
    {"glean_bad_directory", "Unable to open -> DIR.DBF\n"},
};

class FaultInjection : public ScratchTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Builds the scratch directory for a scene and returns the options its run needs. BAD.DBF and
    // GOOD.DBF exist in each scene; the switch then adds a link, device or folder, or takes a
    // permission away.
    RunOptions prepare(Scene setup)
    {
        RunOptions options;
        // Both tables are written before the switch, because the hard link needs an existing file
        // and a mode of 0444 or 0 could keep the test itself from writing.
        write("BAD.DBF", people_with_wrecked_intro());
        write("GOOD.DBF", table3(people_slots(), {}, 0));
        switch (setup) {
        case Scene::bad_read_only:
            // BAD.DBF goes to nobody further down, so it is the missing write bit that refuses the
            // open, not a foreign owner.
            chmod(path("BAD.DBF").c_str(), 0444);
            options.as_nobody = true;
            break;
        case Scene::good_unreadable:
            chmod(path("GOOD.DBF").c_str(), 0);
            options.as_nobody = true;
            break;
        case Scene::directory: fs::create_directory(path("DIR.DBF")); break;
        case Scene::locked_directory:
            fs::create_directory(path("LOCKED"));
            // Read and search bits stay, so the folder can still be entered and listed by the
            // snapshot; without a write bit no OUT.DBF can be made in it.
            chmod(path("LOCKED").c_str(), 0555);
            options.as_nobody = true;
            break;
        case Scene::hard_link: fs::create_hard_link(path("BAD.DBF"), path("HARD.DBF")); break;
        // The target is relative and resolves from the folder that holds the link, so it finds
        // BAD.DBF whatever directory the test itself runs in.
        case Scene::symbolic_link: fs::create_symlink("BAD.DBF", path("SOFT.DBF")); break;
        case Scene::full_device: fs::create_symlink("/dev/full", path("FULL.DBF")); break;
        case Scene::fifo: EXPECT_EQ(mkfifo(path("FIFO.DBF").c_str(), 0644), 0); break;
        case Scene::pipe:
            // The name leads to the program's own standard input, which is a pipe here. The 200
            // bytes mean that a program reading it would get data instead of an immediate end.
            fs::create_symlink("/dev/stdin", path("PIPE.DBF"));
            options.input_kind = InputKind::pipe;
            options.input = std::string(200, 'p');
            break;
        case Scene::none: break;
        }
        // With the directory and BAD.DBF its own, nobody may create and change files there, which
        // leaves the mode set by the scene as the one obstacle. GOOD.DBF keeps its owner.
        if (options.as_nobody) {
            give_to_nobody(dir());
            give_to_nobody(path("BAD.DBF"));
        }
        return options;
    }

    // Every regular file, by name, with its bytes.
    std::map<std::string, Bytes> snapshot()
    {
        std::map<std::string, Bytes> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir())) {
            // is_regular_file() follows links, so SOFT.DBF would count as a second copy of BAD.DBF
            // without the second test. FIFOs and links to devices drop out here too, which matters
            // because read() on a FIFO would block.
            if (entry.is_regular_file() && !entry.is_symlink()) {
                // Names are relative to the scratch directory, so a file made inside the folder
                // would show up as LOCKED/OUT.DBF and match no expected entry.
                const auto name = fs::relative(entry.path(), dir()).string();
                files[name] = read(name);
            }
        }
        return files;
    }
};

// Prepares the scene, records all regular files, runs the program, then compares messages, status
// and files. Comparing whole snapshots catches a changed table as well as a stray output file.
TEST_P(FaultInjection, ReportsAndLosesNoByte)
{
    const FaultCase& c = GetParam();
    const RunOptions options = prepare(c.setup);
    // The skip comes after prepare() because as_nobody is known only from the options it returns.
    if (runs_windows_programs() && options.as_nobody) {
        GTEST_SKIP() << "file modes that bind another user are POSIX's";
    }
    if (runs_windows_programs() && (c.setup == Scene::pipe || c.setup == Scene::fifo)) {
        GTEST_SKIP() << "a pipe reached through a file name is a POSIX device";
    }
    // Taken after the scene is set and before the program starts, so that whatever differs later
    // is the program's doing.
    const auto before = snapshot();

    const bool mend = c.program == Program::tabmend;
    const RunResult run =
        run_program(mend ? tabmend_path() : tabglean_path(), c.arguments, dir(), options);

    // For a row listed in WINDOWS_OPEN_FAILS, the message from that table replaces the row's own,
    // standard output must be empty, and no created file is expected.
    const bool open_fails = runs_windows_programs() && WINDOWS_OPEN_FAILS.contains(c.label);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, (mend ? MEND_BANNER : GLEAN_BANNER) +
                           (open_fails ? WINDOWS_OPEN_FAILS.at(c.label) : c.err));
    EXPECT_EQ(run.out, open_fails ? "" : c.out);
    // For glean_bad_directory the snapshot holds BAD.DBF and GOOD.DBF, and the row adds OUT.DBF
    // with no bytes, so three files must be there afterwards. Where the open itself fails, it
    // stays at two.
    auto expected = before;
    if (!open_fails) {
        expected.insert(c.created.begin(), c.created.end());
    }
    if (c.setup == Scene::good_unreadable) {
        chmod(path("GOOD.DBF").c_str(), 0644);
    }
    EXPECT_FILES_EQ(snapshot(), expected);
}

// The first step line of tabglean alone, for runs that fail at a seek before any field is listed.
const std::string GLEAN_READING = "\tReading damaged header ....\n";

// The refusal as tabmend, tabglean, tabcheck and tabrescue word it, with the reason indented on a
// second line. The brief page of tabcheck puts the same reason on one line and is spelled out in
// its row.
std::string not_regular(const std::string& name)
{
    return "Unable to open -> " + name + "\n  Not a regular file\n";
}

// A directory fails at different points by its role. As the bad file of tabmend, which must be
// writable, it fails at the open; as the good file it opens for reading on POSIX and fails at the
// first read, after the first step line. For tabglean the output exists by then, hence the empty
// OUT.DBF. The last four rows name the bad file as output by the same name, another spelling, a
// hard link and a symbolic link: BAD.DBF must be recognised before anything truncates it.
INSTANTIATE_TEST_SUITE_P(
    Rows, FaultInjection,
    ::testing::Values(
        FaultCase{"mend_bad_read_only", Program::tabmend, Scene::bad_read_only,
                  {"BAD", "GOOD", "?"}, "", "Unable to open -> BAD.DBF\n", {}},
        FaultCase{"mend_bad_directory", Program::tabmend, Scene::directory, {"DIR", "GOOD", "?"},
                  "", "Unable to open -> DIR.DBF\n", {}},
        FaultCase{"mend_good_directory", Program::tabmend, Scene::directory,
                  {"BAD", "DIR", "?"}, MEND_STEPS[0],
                  "Unable to read header length from -> DIR.DBF\n", {}},
        FaultCase{"mend_good_unreadable", Program::tabmend, Scene::good_unreadable,
                  {"BAD", "GOOD", "?"}, "", "Unable to open -> GOOD.DBF\n", {}},
        // What is no regular file is refused at the open: a FIFO would keep it waiting for ever.
        FaultCase{"mend_good_pipe", Program::tabmend, Scene::pipe, {"BAD", "PIPE", "?"}, "", not_regular("PIPE.DBF"),
                  {}},
        FaultCase{"mend_bad_device", Program::tabmend, Scene::full_device, {"FULL", "GOOD", "?"}, "",
                  not_regular("FULL.DBF"), {}},
        FaultCase{"mend_bad_fifo", Program::tabmend, Scene::fifo, {"FIFO", "GOOD", "?"}, "", not_regular("FIFO.DBF"),
                  {}},
        FaultCase{"mend_good_fifo", Program::tabmend, Scene::fifo, {"BAD", "FIFO", "?"}, "", not_regular("FIFO.DBF"),
                  {}},
        FaultCase{"glean_bad_missing", Program::tabglean, Scene::none, {"NONE", "GOOD", "3"}, "",
                  "Unable to open -> NONE.DBF\n", {}},
        FaultCase{"glean_bad_directory", Program::tabglean, Scene::directory,
                  {"DIR", "OUT", "3"}, GLEAN_START,
                  "Unable to read field info from -> DIR.DBF\n", {{"OUT.DBF", {}}}},
        FaultCase{"glean_bad_pipe", Program::tabglean, Scene::pipe, {"PIPE", "OUT", "3"}, "", not_regular("PIPE.DBF"),
                  {}},
        FaultCase{"glean_output_pipe", Program::tabglean, Scene::pipe, {"BAD", "PIPE", "3"}, "",
                  not_regular("PIPE.DBF"), {}},
        FaultCase{"glean_bad_fifo", Program::tabglean, Scene::fifo, {"FIFO", "OUT", "3"}, "", not_regular("FIFO.DBF"),
                  {}},
        FaultCase{"glean_output_fifo", Program::tabglean, Scene::fifo, {"BAD", "FIFO", "3"}, "",
                  not_regular("FIFO.DBF"), {}},
        FaultCase{"glean_output_device", Program::tabglean, Scene::full_device, {"BAD", "FULL", "3", "/?"}, "",
                  not_regular("FULL.DBF"), {}},
        FaultCase{"glean_output_directory_missing", Program::tabglean, Scene::none,
                  {"BAD", "NODIR/OUT", "3"}, "", "Unable to open -> NODIR/OUT.DBF\n", {}},
        FaultCase{"glean_output_directory_locked", Program::tabglean, Scene::locked_directory,
                  {"BAD", "LOCKED/OUT", "3"}, "", "Unable to open -> LOCKED/OUT.DBF\n", {}},
        FaultCase{"glean_output_same_name", Program::tabglean, Scene::none,
                  {"BAD", "BAD", "3"}, "", "Unable to use bad file as output file -> BAD.DBF\n",
                  {}},
        FaultCase{"glean_output_other_spelling", Program::tabglean, Scene::none,
                  {"BAD", "./BAD.DBF", "3"}, "",
                  "Unable to use bad file as output file -> ./BAD.DBF\n", {}},
        FaultCase{"glean_output_hard_link", Program::tabglean, Scene::hard_link,
                  {"BAD", "HARD", "3"}, "", "Unable to use bad file as output file -> HARD.DBF\n",
                  {}},
        FaultCase{"glean_output_symbolic_link", Program::tabglean, Scene::symbolic_link,
                  {"BAD", "SOFT", "3"}, "", "Unable to use bad file as output file -> SOFT.DBF\n",
                  {}}),
    LabelName{});

// Kept apart from FaultInjection, whose rows must all end with status 2, while this run must
// succeed.
class ReadOnlyBadFile : public ScratchTest {};

// Not a fault for tabglean, which only reads the bad file.
TEST_F(ReadOnlyBadFile, ServesTabglean)
{
    if (runs_windows_programs()) {
        GTEST_SKIP() << "file modes that bind another user are POSIX's";
    }
    const Bytes bad = people_with_wrecked_intro();
    write("BAD.DBF", bad);
    chmod(path("BAD.DBF").c_str(), 0444);
    // The directory must belong to nobody as well, since the run creates OUT.DBF in it.
    give_to_nobody(dir());
    give_to_nobody(path("BAD.DBF"));
    RunOptions options;
    options.as_nobody = true;
    const RunResult run = run_program(tabglean_path(), {"BAD", "OUT", "3", "/?"}, dir(), options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, GLEAN_BANNER);
    EXPECT_BYTES_EQ(read("BAD.DBF"), bad);
    // The wrecked intro does not show in the result: the salvage equals a header built from the
    // sound slots, with no records behind it.
    EXPECT_BYTES_EQ(read("OUT.DBF"), header_only3(people_slots()));
}

// Failures no file system shows on demand, made by failing one call of the
// program: what it reports, and that the file it reads is untouched.
struct CallFailure {
    const char* label;
    Program program;
    // The function and which of its calls fails, counted from 1: "fwrite:2" lets the first fwrite
    // through and fails the second.
    std::string fail_call;
    std::vector<std::string> arguments;
    std::string out;
    std::string err;     // behind the banner
    // Compared for tabglean rows only; tabmend rows leave it empty. An empty value in a tabglean
    // row is a real demand: OUT.DBF exists and holds nothing.
    Bytes output;        // what OUT.DBF holds afterwards, where the program writes one
};

// The salvage of the people table as far as it gets without its intro.
Bytes salvage_without_intro()
{
    // tabglean writes the intro last, so a run that fails just before leaves slots and tail in
    // place behind 32 zero bytes.
    return zero_intro(header_only3(people_slots()));
}

class CallFailures : public ScratchTest, public ::testing::WithParamInterface<CallFailure> {};

TEST_P(CallFailures, ReportAndKeepTheBadFile)
{
    const CallFailure& c = GetParam();
    if (runs_windows_programs()) {
        GTEST_SKIP() << "the call-failing shim is preloaded into Linux programs only";
    }
    const Bytes bad = people_with_wrecked_intro();
    const Bytes table = people_table();
    write("BAD.DBF", bad);
    write("GOOD.DBF", table);
    RunOptions options;
    options.fail_call = c.fail_call;
    const bool mend = c.program == Program::tabmend;

    const RunResult run = run_program(mend ? tabmend_path() : tabglean_path(), c.arguments, dir(), options);

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, (mend ? MEND_BANNER : GLEAN_BANNER) + c.err);
    EXPECT_EQ(run.out, c.out);
    EXPECT_BYTES_EQ(read("BAD.DBF"), bad);
    EXPECT_BYTES_EQ(read("GOOD.DBF"), table);
    // tabmend is given no OUT name, so there is no such file to read after its runs.
    if (!mend) {
        EXPECT_BYTES_EQ(read("OUT.DBF"), c.output);
    }
}

// The numbers follow the order of calls in the programs. For tabglean with three slots, fwrite 1
// to 3 are the slots, 4 is the tail and 5 the intro. So "fwrite:2" leaves 32 zero bytes, skipped
// by the seek to the fields, and the first slot, 64 bytes in all; the second field's line is
// already printed, as listing comes before writing. A change in the order or number of calls
// shifts these numbers.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallFailures,
    ::testing::Values(
        CallFailure{"mend_size_of_bad_file", Program::tabmend, "fstat:1", {"BAD", "GOOD", "?"}, "",
                    "Unable to find file info on -> BAD.DBF\n", {}},
        CallFailure{"mend_seek_good_to_start", Program::tabmend, "fseek:1", {"BAD", "GOOD", "?"},
                    MEND_STEPS[0], "Unable to seek BOF of -> GOOD.DBF\n", {}},
        CallFailure{"mend_write_header", Program::tabmend, "fwrite:1", {"BAD", "GOOD", "?"},
                    MEND_STEPS[0] + MEND_STEPS[1] + MEND_STEPS[2], "Unable to write header to -> BAD.DBF\n", {}},
        CallFailure{"glean_seek_output_to_fields", Program::tabglean, "fseek:2", {"BAD", "OUT", "3", "/?"},
                    GLEAN_READING, "Unable to seek field location in -> OUT.DBF\n", {}},
        CallFailure{"glean_seek_bad_to_fields", Program::tabglean, "fseek:1", {"BAD", "OUT", "3", "/?"},
                    GLEAN_READING, "Unable to seek field location in -> BAD.DBF\n", {}},
        CallFailure{"glean_write_slot", Program::tabglean, "fwrite:2", {"BAD", "OUT", "3", "/?"},
                    GLEAN_START + PEOPLE_LINES[0] + PEOPLE_LINES[1],
                    "Unable to write field info to -> OUT.DBF\n", Bytes(32, 0) + people_slots()[0]},
        CallFailure{"glean_write_tail", Program::tabglean, "fwrite:4", {"BAD", "OUT", "3", "/?"},
                    GLEAN_START + people_listing(), "Unable to write EOF marker to -> OUT.DBF\n",
                    Bytes(32, 0) + people_slots()[0] + people_slots()[1] + people_slots()[2]},
        CallFailure{"glean_seek_to_start", Program::tabglean, "fseek:3", {"BAD", "OUT", "3", "/?"},
                    GLEAN_START + people_listing() + WRITING_INTRO, "Unable to seek BOF in -> OUT.DBF\n",
                    salvage_without_intro()},
        CallFailure{"glean_write_intro", Program::tabglean, "fwrite:5", {"BAD", "OUT", "3", "/?"},
                    GLEAN_START + people_listing() + WRITING_INTRO,
                    "Unable to write header intro to -> OUT.DBF\n", salvage_without_intro()},
        CallFailure{"glean_flush_intro", Program::tabglean, "fflush:2", {"BAD", "OUT", "3", "/?"},
                    GLEAN_START + people_listing() + WRITING_INTRO,
                    "Unable to write header intro to -> OUT.DBF\n",
                    // the failed flush kept the intro in the buffer; closing wrote it
                    header_only3(people_slots())}),
    LabelName{});

// tabcheck where the system refuses: the reason on a line of its own; a table it
// may only read is no fault.
struct CheckFault {
    const char* label;
    std::string argument;
    mode_t table_mode;   // of T.DBF, or of the folder LOCKED that holds another T.DBF
    // True sets LOCKED to mode 0, false to 0755. The table inside it keeps the mode it was written
    // with.
    bool folder_locked;
    bool read_only_mount;
    int status;
    std::string out;
    std::string err;     // behind the banner
};

class TabcheckFaults : public ScratchTest, public ::testing::WithParamInterface<CheckFault> {};

// Runs tabcheck as nobody on a table, a locked folder or a read-only mount. Both copies of the
// table must come through unchanged, whichever one the row names.
TEST_P(TabcheckFaults, SayWhyTheSystemRefused)
{
    const CheckFault& c = GetParam();
    if (runs_windows_programs()) {
        GTEST_SKIP() << "file modes, other users and mounts are POSIX's";
    }
    const Bytes table = people_table();
    write("T.DBF", table);
    fs::create_directory(path("LOCKED"));
    write("LOCKED/T.DBF", table);
    RunOptions options;
    options.as_nobody = true;
    options.read_only_mount = c.read_only_mount;
    // Only the directory changes hands. The tables and LOCKED stay with the user who runs the
    // tests, so under root it is the permission bits for others that decide what tabcheck may do.
    give_to_nobody(dir());
    // Modes are set last, after both tables are written, because a folder of mode 0 could not be
    // filled any more.
    chmod(path("T.DBF").c_str(), c.table_mode);
    chmod(path("LOCKED").c_str(), c.folder_locked ? 0 : 0755);

    const RunResult run = run_program(tabcheck_path(), {c.argument}, dir(), options);
    // Modes go back before any check or skip: the reads below must be able to open both tables,
    // and the early return of GTEST_SKIP must leave no locked folder behind.
    chmod(path("LOCKED").c_str(), 0755);
    chmod(path("T.DBF").c_str(), 0644);
    // This status comes from the attempt to mount, not from tabcheck, so it says nothing about the
    // program. It counts only in the row that asked for a mount.
    if (c.read_only_mount && run.status == RUN_CANNOT_MOUNT) {
        GTEST_SKIP() << "no read-only mount can be made here: " << run.err;
    }

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, CHECK_BANNER + c.err);
    EXPECT_BYTES_EQ(read("T.DBF"), table);
    EXPECT_BYTES_EQ(read("LOCKED/T.DBF"), table);
}

// Opening LOCKED/T.DBF needs the search bit of the folder, so mode 0 there refuses a table that is
// itself readable. The last two rows expect status 0 and the full page of a sound table: tabcheck
// must not ask for write access.
INSTANTIATE_TEST_SUITE_P(
    Rows, TabcheckFaults,
    ::testing::Values(
        CheckFault{"unreadable_table", "T", 0, false, false, 2, "", "Unable to open -> T.DBF\n  Permission denied\n"},
        CheckFault{"folder_not_searchable", "LOCKED/T", 0644, true, false, 2, "",
                   "Unable to open -> LOCKED/T.DBF\n  Permission denied\n"},
        CheckFault{"missing_table", "NONE", 0644, false, false, 2, "",
                   "Unable to open -> NONE.DBF\n  No such file or directory\n"},
        CheckFault{"read_only_table", "T", 0444, false, false, 0, sound_check_page("T.DBF"), ""},
        CheckFault{"read_only_file_system", "T", 0644, false, true, 0, sound_check_page("T.DBF"), ""}),
    LabelName{});

class TabcheckCallFailures : public ScratchTest {};

// The shim's failing call sets errno to EIO: tabcheck says so on a line of its own.
const std::string IO_ERROR = "  Input/output error\n";

// Fails one read, seek or stat of tabcheck at a time. Each must end the run with status 2, and a
// reason follows where the system gave one.
TEST_F(TabcheckCallFailures, ReadsThatFailAreFatal)
{
    if (runs_windows_programs()) {
        GTEST_SKIP() << "the call-failing shim is preloaded into Linux programs only";
    }
    const Bytes table = people_table();
    write("T.DBF", table);
    // The first element spells out its pair type so that the list's type can be deduced; the
    // others are converted to it.
    for (const auto& [fail_call, err] :
         {std::pair<std::string, std::string>{"fseek:1", "Unable to seek BOF in -> T.DBF\n" + IO_ERROR},
          {"fseek:2", "Unable to seek records in -> T.DBF\n" + IO_ERROR},
          {"fread:2", "Unable to read records from -> T.DBF\n" + IO_ERROR},
          // a short head with no error from the stream: nothing says why
          {"fread:1", "Unable to read header length from -> T.DBF\n"},
          {"fstat:1", "Unable to find file info on -> T.DBF\n" + IO_ERROR}}) {
        // All cases share one test, so this puts the failing call into any failure message.
        SCOPED_TRACE(fail_call);
        RunOptions options;
        options.fail_call = fail_call;
        const RunResult run = run_program(tabcheck_path(), {"T"}, dir(), options);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, CHECK_BANNER + err);
        EXPECT_BYTES_EQ(read("T.DBF"), table);
    }
}

// A system out of memory, made by failing every allocation of a size or more:
// each program says so and ends with status 2, no file changed or left behind.
struct MemoryCase {
    const char* label;
    // The path of the program itself, not a Program value, as these rows also cover tabcheck,
    // tabrescue and tabexport.
    std::string program;
    std::vector<std::string> arguments;
    std::string size;  // the allocations of this many bytes or more fail
    // Held in each row because tabcheck -q prints none: there the memory message stands alone on
    // standard error.
    std::string banner;
    std::string out;
};

// A name past the smallest allocation that fails: the programs build it first.
std::string long_name(const std::string& name)
{
    std::string path;
    // "./" 150 times makes 300 bytes and "BIG" makes 303, which is past the limit of 300 in the
    // rows that use it. Each "./" stays in the same folder, so the name still leads to the real
    // table.
    for (int i = 0; i < 150; ++i) {
        path += "./";
    }
    return path + name;
}

// The same text for all programs, naming no file. The second line is the system's wording for
// ENOMEM.
const std::string OUT_OF_MEMORY = "Unable to finish the run\n  Cannot allocate memory\n";

class OutOfMemory : public ScratchTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(OutOfMemory, EndsWithStatusTwoAndNoFileTouched)
{
    const MemoryCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator takes the place of the shim's";
#endif
    if (runs_windows_programs()) {
        GTEST_SKIP() << "the call-failing shim is preloaded into Linux programs only";
    }
    // 4,000 records of 60 bytes, the count saying 3: the record walk's block is the first large allocation.
    const Bytes big = table3({slot3("NAME", 'C', 59)}, repeat(Bytes{' '} + Bytes(59, 'x'), 4000), 3);
    write("BIG.DBF", big);
    // The same structure without records: the good file for tabmend, and a second table for
    // tabcheck -q, which must not report on it after the failure.
    const Bytes good = table3({slot3("NAME", 'C', 59)}, {}, 0);
    write("GOOD.DBF", good);
    RunOptions options;
    // For malloc the number is a size, not a count of calls: each request of that many bytes or
    // more fails. The 4,000 records take 240,000 bytes, well over 100,000, while small requests
    // still succeed.
    options.fail_call = "malloc:" + c.size;

    const RunResult run = run_program(c.program, c.arguments, dir(), options);

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.banner + OUT_OF_MEMORY);
    // The exact list of names shows that no OUT.DBF, OUT.csv or undo file was left behind. It is
    // sorted because a directory is listed in no set order.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BIG.DBF", "GOOD.DBF"}));
    EXPECT_BYTES_EQ(read("BIG.DBF"), big);
    EXPECT_BYTES_EQ(read("GOOD.DBF"), good);
}

// Standard output shows how far each program came. tabcheck and tabrescue announce the reading of
// BIG and fail in it; tabmend and tabglean fail while building the long name, before their first
// step line.
INSTANTIATE_TEST_SUITE_P(
    Rows, OutOfMemory,
    ::testing::Values(
        MemoryCase{"tabcheck_page", tabcheck_path(), {"BIG"}, "100000", CHECK_BANNER, "\tReading header ....\n"},
        MemoryCase{"tabcheck_brief", tabcheck_path(), {"-q", "BIG", "GOOD"}, "100000", "", ""},
        MemoryCase{"tabrescue_yes", tabrescue_path(), {"--yes", "BIG"}, "100000", RESCUE_BANNER,
                   "\tReading table ....\n"},
        MemoryCase{"tabmend", tabmend_path(), {long_name("BIG"), "GOOD", "?"}, "300", MEND_BANNER, ""},
        MemoryCase{"tabglean", tabglean_path(), {long_name("BIG"), "OUT", "3"}, "300", GLEAN_BANNER, ""},
        MemoryCase{"tabexport", tabexport_path(), {"BIG", "OUT.csv"}, "100000",
                   "tabexport (tabkit) 1.0.0\n-- Exports dBASE II/III/IV tables to CSV, JSON Lines and "
                   "SQLite\n",
                   ""}),
    LabelName{});

// A FIFO or a device given to tabcheck or tabrescue as a table or an undo
// file: refused at once, where opening a FIFO would wait for ever.
struct NotRegularCase {
    const char* label;
    bool rescue;  // tabrescue, else tabcheck
    std::vector<std::string> arguments;
    std::string out;
    // Unlike in the other suites the banner is part of this text, since the brief page must leave
    // standard error empty.
    std::string err;  // the banner included
};

class NotRegularFiles : public ScratchTest, public ::testing::WithParamInterface<NotRegularCase> {};

// Sets up both tables, both FIFOs and the device link for each row, so the arguments alone choose
// what is met. No row may change a table or leave an undo or salvage file.
TEST_P(NotRegularFiles, AreRefusedWithoutWaiting)
{
    const NotRegularCase& c = GetParam();
    if (runs_windows_programs()) {
        GTEST_SKIP() << "FIFOs and /dev are POSIX's";
    }
    const Bytes table = people_table();
    write("T.DBF", table);
    // Byte 4 is the low byte of the record count in the header. With 0 there, C.DBF states no
    // records though it holds 2, which gives tabrescue something to repair.
    const Bytes count_zero = with_byte(people_table(), 4, 0);
    write("C.DBF", count_zero);
    ASSERT_EQ(mkfifo(path("FIFO.DBF").c_str(), 0644), 0);
    // It stands where the undo file of T.DBF would be, so --undo T meets it, and the brief check
    // of T reports an undo file beside the table.
    ASSERT_EQ(mkfifo(path("T.DBF.undo").c_str(), 0644), 0);
    fs::create_symlink("/dev/full", path("FULL.DBF"));
    RunOptions options;
    // Opening a FIFO for reading blocks until a writer comes, and none does here. The limit bounds
    // such a run.
    options.time_limit_seconds = 10;

    const RunResult run = run_program(c.rescue ? tabrescue_path() : tabcheck_path(), c.arguments, dir(), options);

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_BYTES_EQ(read("T.DBF"), table);
    EXPECT_BYTES_EQ(read("C.DBF"), count_zero);
    // The refusal has to come before any output is begun: no undo file for C.DBF when its sound
    // table is a FIFO, and no NEW.DBF when the source of the salvage is one.
    EXPECT_FALSE(exists("C.DBF.undo"));
    EXPECT_FALSE(exists("NEW.DBF"));
}

// The brief check goes on past both refusals, still reports T as sound and ends with status 2 for
// the two it could not read. In sound_table_fifo, C is read and its warning printed before the
// FIFO is refused, so both texts appear.
INSTANTIATE_TEST_SUITE_P(
    Rows, NotRegularFiles,
    ::testing::Values(
        NotRegularCase{"check_fifo", false, {"FIFO"}, "", CHECK_BANNER + not_regular("FIFO.DBF")},
        NotRegularCase{"check_device", false, {"FULL"}, "", CHECK_BANNER + not_regular("FULL.DBF")},
        NotRegularCase{"check_brief", false, {"-q", "FIFO", "FULL", "T"},
                       "FIFO.DBF: unreadable: Unable to open: Not a regular file\n"
                       "FULL.DBF: unreadable: Unable to open: Not a regular file\n"
                       "T.DBF: sound, with notes: an undo file beside it\n"
                       "3 tables: 1 sound, 0 not sound, 2 unreadable or not tables\n",
                       ""},
        NotRegularCase{"rescue_fifo", true, {"--yes", "FIFO"}, "", RESCUE_BANNER + not_regular("FIFO.DBF")},
        NotRegularCase{"rescue_device", true, {"--yes", "FULL"}, "", RESCUE_BANNER + not_regular("FULL.DBF")},
        NotRegularCase{"sound_table_fifo", true, {"--yes", "C", "--sound", "FIFO"}, "\tReading table ....\n",
                       RESCUE_BANNER + "WARNING - Stated record count 0 differs from the records present, 2\n" +
                           not_regular("FIFO.DBF")},
        NotRegularCase{"salvage_from_fifo", true, {"--salvage", "NEW", "FIFO"}, "",
                       RESCUE_BANNER + not_regular("FIFO.DBF")},
        NotRegularCase{"undo_file_fifo", true, {"--undo", "T"}, "",
                       RESCUE_BANNER + "Unable to open undo file -> T.DBF.undo\n  Not a regular file\n"}),
    LabelName{});

}  // namespace
}  // namespace tabkit::test
