/*
 * Checks the upkeep of the data folder: clearing temporaries left by dead or stuck writers,
 * flushing written files, and setting damaged files aside. An atomic write puts its process id in
 * the temporary's name, and the cleanup reads it back to tell whether the writer still lives.
 * WriteFileAtomic also records each finished target, and FlushWrittenFiles empties that record.
 * The record outlives a single call, so the flush test drains it first.
 */
#include "profile/data_folder_care.h"

#include "profile/json_helpers.h"
#include "profile_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::WriteText;

class DataFolderCareTest : public test::ProfileTest {};

// A pid that ran and is gone: a child that exited and was reaped.
long GonePid() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and buffered output that the child copied from the test
    // program. The wait afterwards matters because an unreaped child still holds its pid and would
    // look alive.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Builds the temporary name by hand so that a test can choose the writer: target "a.Json", pid 12
// and counter 7 give ".a.Json.12.7.tmp". It has to stay in step with the form TemporaryWriterPid
// accepts.
std::string Tmp(const std::string& target, long pid, int counter = 0) {
    return "." + target + "." + std::to_string(pid) + "." + std::to_string(counter) + ".tmp";
}

TEST(TemporaryName, OnlyTheAtomicWritesOwnFormNamesAWriter) {
    const fs::path made = TemporaryPathFor("/data/keyboard/ProfileList.ini");
    EXPECT_EQ(made.parent_path(), "/data/keyboard");
    EXPECT_EQ(TemporaryWriterPid(made.filename().string()), ::getpid());
    // Two writes of the same target in one process must not share a temporary.
    EXPECT_NE(TemporaryPathFor("/a/x"), TemporaryPathFor("/a/x"));
    // The target may contain dots itself, so pid and counter have to be taken from the end of the
    // name.
    EXPECT_EQ(TemporaryWriterPid(".a.b.Json.12.3.tmp"), 12);
    // Near misses of the form. Reading one of them as ours would let the cleanup delete a user's
    // file. The eleven-digit pid is refused because it does not fit a 32-bit pid.
    const char* others[] = {
        "x.Json.12.3.tmp",      // not hidden
        ".x.Json.tmp",          // no pid or counter
        ".x.Json.12.tmp",       // no counter
        "..12.3.tmp",           // no target name
        ".x.Json.12a.3.tmp",    // pid not a number
        ".x.Json.-12.3.tmp",    // negative pid
        ".x.Json.+12.3.tmp",    // signed pid
        ".x.Json.0.3.tmp",      // pid 0 is a process group
        ".x.Json.12..tmp",      // empty counter
        ".x.Json.12.3.tmp.bak", // another suffix
        ".x.Json.99999999999.3.tmp",
        ".tmp",
        "",
    };
    for (const char* name : others)
        EXPECT_EQ(TemporaryWriterPid(name), std::nullopt) << name;
}

TEST_F(DataFolderCareTest, RemovesOnlyOurTemporariesThatNobodyWrites) {
    const long gone = GonePid();
    const long self = ::getpid();
    fs::create_directories(Path("data/keyboard/deep"));
    fs::create_directories(Path("outside"));
    // This process is alive, so for its own temporaries only age can tell a stuck write from a
    // running one.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    struct File {
        std::string path;
        bool old;
        bool removed;
    };
    // The rows with another name form are old as well, which shows that age alone never condemns a
    // file.
    const File files[] = {
        {"data/keyboard/" + Tmp("ProfileList.ini", gone), false, true}, // its writer died
        {"data/keyboard/deep/" + Tmp("a.Json", self, 7), true, true},   // stuck for minutes
        {"data/" + Tmp("b.Json", self, 8), false, false},               // being written now
        {"data/keyboard/x.Json." + std::to_string(gone) + ".0.tmp", true, false},
        {"data/keyboard/.x.Json.tmp", true, false},
        {"data/keyboard/notes.tmp", true, false},
        {"data/keyboard/.hidden", true, false},
        {"outside/" + Tmp("d.Json", gone), true, false},
    };
    for (const File& f : files) {
        WriteText(Path(f.path), "x");
        // Backdating has to follow the write, since writing sets the time to now.
        if (f.old)
            fs::last_write_time(Path(f.path), old);
    }
    // Names of our form that are not our files: a folder, and links (never followed).
    fs::create_directory(Path("data/keyboard/" + Tmp("e.Json", gone)));
    fs::create_symlink(Path("outside/" + Tmp("d.Json", gone)),
                       Path("data/keyboard/" + Tmp("f", gone)));
    // The folder behind this link holds a file that matches by name and dead writer. Following the
    // link would raise the count to 3 and delete something outside the data folder.
    fs::create_directory_symlink(Path("outside"), Path("data/keyboard/linked"));

    // Two is the number of rows marked as removed; the folder and the links of matching name do
    // not count.
    EXPECT_EQ(RemoveStaleTemporaryFiles(Path("data")), 2);
    for (const File& f : files)
        EXPECT_EQ(fs::exists(Path(f.path)), !f.removed) << f.path;
    EXPECT_TRUE(fs::is_directory(Path("data/keyboard/" + Tmp("e.Json", gone))));
    EXPECT_TRUE(fs::is_symlink(Path("data/keyboard/" + Tmp("f", gone))));
    // A folder that does not exist is nothing to clean, not an error.
    EXPECT_EQ(RemoveStaleTemporaryFiles(Path("missing")), 0);
}

TEST_F(DataFolderCareTest, FlushTakesEveryFileWrittenSinceTheLastFlush) {
    // Drains whatever earlier writes in this process left waiting, so the list below holds only
    // this test's files.
    FlushWrittenFiles();
    ASSERT_TRUE(FilesAwaitingFlush().empty());
    ASSERT_TRUE(json::WriteFileAtomic(Path("a.Json"), "1"));
    ASSERT_TRUE(json::WriteFileAtomic(Path("b.Json"), "2", {json::Durable::Yes}));
    // A second write of the same target must not list it twice, and the failed write after it must
    // not be listed at all.
    ASSERT_TRUE(json::WriteFileAtomic(Path("a.Json"), "3"));
    ASSERT_FALSE(json::WriteFileAtomic(Path("no/folder/c.Json"), "4"));
    std::vector<fs::path> waiting = FilesAwaitingFlush();
    // Sorted because the order of the waiting list is not part of what is checked.
    std::sort(waiting.begin(), waiting.end());
    EXPECT_EQ(waiting, (std::vector<fs::path>{Path("a.Json"), Path("b.Json")}));

    fs::remove(Path("b.Json")); // a file deleted since needs no flush
    EXPECT_TRUE(FlushWrittenFiles());
    EXPECT_TRUE(FilesAwaitingFlush().empty());
    EXPECT_EQ(ReadText(Path("a.Json")), "3");
}

TEST_F(DataFolderCareTest, DamagedFileIsSetAsideNeverOverAnEarlierBackup) {
    std::vector<fs::path> backups;
    // The same name is damaged three times in quick succession, so the backups need three
    // different names. Their texts are read only after the loop, when a later backup would already
    // have overwritten an earlier one.
    for (const char* text : {"first", "second", "third"}) {
        WriteText(Path("macro.config"), text);
        const std::optional<fs::path> backup = SetDamagedFileAside(Path("macro.config"));
        ASSERT_TRUE(backup);
        EXPECT_TRUE(backup->filename().string().starts_with("macro.config.damaged-"));
        backups.push_back(*backup);
    }
    EXPECT_FALSE(fs::exists(Path("macro.config")));
    EXPECT_EQ(ReadText(backups[0]), "first");
    EXPECT_EQ(ReadText(backups[1]), "second");
    EXPECT_EQ(ReadText(backups[2]), "third");
    EXPECT_EQ(SetDamagedFileAside(Path("macro.config")), std::nullopt) << "nothing to set aside";
}

} // namespace
} // namespace kx
