// The program's one file reader and writer: what it refuses to read (FIFOs,
// devices, folders, files past the limit), that it never blocks, that a link
// in a written file's place is replaced and its target untouched, and the
// ".bak" copy kept before a repair.
#include "platform/file_io.h"

#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace kx::fileio {
namespace {

namespace fs = std::filesystem;
using test::FileText;

// Apart from the device test, each test builds paths of one or more kinds in the fixture's
// temporary folder (regular or sparse file, link, FIFO, folder), calls the reader or writer on
// them and checks the returned status, the bytes and what is left on disk. Refusals are mostly
// checked through both ReadFileBytes and CheckReadableFile, which have to give the same status for
// a path. The Write helper goes through a plain stream and not through WriteFileAtomic, so the
// starting state of a test does not depend on the code under test.
class FileIoTest : public ::testing::Test {
protected:
    fs::path Path(const std::string& name) const { return fs::path(m_dir.Path()) / name; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << text;
    }
    test::TempDir m_dir;
};

// A private file (a capability such as a restore token) is the owner's alone
// from its first byte, and replacing a wider file narrows it.
TEST_F(FileIoTest, AnOwnerOnlyWriteIsReadableByTheOwnerAlone) {
    // The second pass starts from a file of mode 0644: a writer that carried over the mode of the
    // file it replaces would pass for "new" and fail for "wide".
    for (const bool existing : {false, true}) {
        const fs::path p = Path(existing ? "wide" : "new");
        if (existing) {
            Write("wide", "old");
            ::chmod(p.c_str(), 0644);
        }
        ASSERT_TRUE(WriteFileAtomic(p, "token", {.ownerOnly = true}));
        struct stat info {};
        ASSERT_EQ(::stat(p.c_str(), &info), 0);
        // st_mode also holds the file type, so the mask keeps just the permission bits for the
        // comparison.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << p;
        EXPECT_EQ(FileText(p), "token");
    }
}

TEST_F(FileIoTest, ReadsRegularFilesWithinTheLimitOnly) {
    Write("good", "abc");
    Write("empty", "");
    fs::create_directory(Path("folder"));
    // One byte over the limit of 1000 used in the loop. The last check reads the same file with a
    // limit of 1001, which shows that a file of exactly the limit is accepted.
    test::MakeSparseFile(Path("large"), 1001);
    fs::create_symlink(Path("good"), Path("link"));
    ASSERT_TRUE(test::MakeFifo(Path("fifo")));
    const struct {
        const char* name;
        ReadStatus status;
        std::string bytes;
    } cases[] = {
        {"good", ReadStatus::Ok, "abc"},       {"empty", ReadStatus::Empty, ""},
        {"missing", ReadStatus::Missing, ""},  {"folder", ReadStatus::Unreadable, ""},
        {"large", ReadStatus::Unreadable, ""}, {"link", ReadStatus::Ok, "abc"},
        {"fifo", ReadStatus::Unreadable, ""},
    };
    // Empty, missing and refused files all come back without bytes, so the status is the only
    // thing that tells them apart. A link to a regular file is followed on reading.
    for (const auto& c : cases) {
        const FileBytes file = ReadFileBytes(Path(c.name), 1000);
        EXPECT_EQ(file.status, c.status) << c.name;
        EXPECT_EQ(file.bytes, c.bytes) << c.name;
        EXPECT_EQ(CheckReadableFile(Path(c.name), 1000), c.status) << c.name;
    }
    EXPECT_EQ(ReadFileBytes(Path("large"), 1001).status, ReadStatus::Ok) << "the limit itself";
}

TEST_F(FileIoTest, DevicesAreRefused) {
    for (const char* device : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
        // A container may lack some device nodes, and an absent one would not show a refusal.
        if (!fs::exists(device))
            continue;
        EXPECT_EQ(ReadFileBytes(device).status, ReadStatus::Unreadable) << device;
        EXPECT_EQ(CheckReadableFile(device), ReadStatus::Unreadable) << device;
    }
}

TEST_F(FileIoTest, AFifoIsRefusedAtOnceWithoutAWriter) {
    const fs::path fifo = Path("fifo");
    ASSERT_TRUE(test::MakeFifo(fifo));
    FileBytes file;
    // Starts as Ok so that the expectation below fails if the check never ran.
    ReadStatus checked = ReadStatus::Ok;
    EXPECT_TRUE(test::ReturnsPromptly(
        [&] {
            file = ReadFileBytes(fifo);
            checked = CheckReadableFile(fifo);
        },
        {fifo}))
        << "the reader blocked on the FIFO";
    EXPECT_EQ(file.status, ReadStatus::Unreadable);
    EXPECT_EQ(checked, ReadStatus::Unreadable);
    // Refusing the FIFO must also leave it in place.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(FileIoTest, TheDefaultLimitIsTheDataFileLimit) {
    test::MakeSparseFile(Path("big"), kMaxDataFileSize + 1);
    EXPECT_EQ(ReadFileBytes(Path("big")).status, ReadStatus::Unreadable);
    EXPECT_EQ(ReadFileBytes(Path("big"), kMaxSettingsFileSize).status, ReadStatus::Unreadable);
    // Over the settings limit by one byte yet within the default one: the same file is refused or
    // read depending on the limit passed.
    test::MakeSparseFile(Path("ini"), kMaxSettingsFileSize + 1, "[General]\n");
    EXPECT_EQ(ReadFileBytes(Path("ini"), kMaxSettingsFileSize).status, ReadStatus::Unreadable);
    EXPECT_EQ(ReadFileBytes(Path("ini")).status, ReadStatus::Ok);
}

TEST_F(FileIoTest, AnUnreadableFileIsRefused) {
    if (test::RootReadsEverything())
        GTEST_SKIP() << "root reads a file of mode 000";
    Write("locked", "abc");
    fs::permissions(Path("locked"), fs::perms::none);
    EXPECT_EQ(ReadFileBytes(Path("locked")).status, ReadStatus::Unreadable);
}

TEST_F(FileIoTest, WritingReplacesALinkAndNeverItsTarget) {
    const fs::path outside = Path("outside");
    fs::create_directory(outside);
    std::ofstream(outside / "target", std::ios::binary) << "theirs";
    fs::create_directory(Path("data"));
    const fs::path link = Path("data/main.ini");
    // The link and its target are in different folders, so a write that followed the link would
    // show up in "outside".
    fs::create_symlink(outside / "target", link);
    ASSERT_TRUE(WriteFileAtomic(link, "mine"));
    EXPECT_FALSE(fs::is_symlink(link)) << "the link is replaced by the file";
    EXPECT_EQ(FileText(link), "mine");
    EXPECT_EQ(FileText(outside / "target"), "theirs") << "the link's target is never written";
    // A dangling link is replaced too, and nothing appears where it pointed.
    fs::create_symlink(outside / "nothing", Path("data/dangling"));
    ASSERT_TRUE(WriteFileAtomic(Path("data/dangling"), "x"));
    EXPECT_FALSE(fs::exists(outside / "nothing"));
}

TEST_F(FileIoTest, ABackupKeepsTheBytesAndNothingIsKeptForAnEmptyFile) {
    Write("f.config", "new");
    EXPECT_EQ(BackupPathFor(Path("f.config")), Path("f.config.bak"));
    // The bytes to keep come from the caller, not from the file on disk: the file already holds
    // "new" while the backup gets the older text.
    ASSERT_TRUE(KeepBackup(Path("f.config"), "old { damaged"));
    EXPECT_EQ(FileText(Path("f.config.bak")), "old { damaged");
    EXPECT_EQ(FileText(Path("f.config")), "new");
    // The first backup has to go, or the check that empty bytes create none would find it.
    fs::remove(Path("f.config.bak"));
    EXPECT_TRUE(KeepBackup(Path("f.config"), ""));
    EXPECT_FALSE(fs::exists(Path("f.config.bak")));
    EXPECT_FALSE(KeepBackup(Path("no/such/folder/f"), "x")) << "a failed backup says so";
}

} // namespace
} // namespace kx::fileio
