// The one way the program opens the files it reads and replaces the files it
// writes. Reading never blocks and never takes more than a given size: a FIFO,
// a device node, a folder or an oversized file in the place of a data file is
// refused without being read (or, for device nodes, without being opened).
// Writing goes through a temporary file in the same folder and a rename, so a
// reader never sees half a file and a symlink in the target's place is
// replaced, never followed. A file about to be rewritten because it could not
// be used is kept first as "<file>.bak".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::fileio {

enum class ReadStatus {
    Ok,         // read and parsed
    Missing,    // no such file
    Unreadable, // exists but could not be read whole (or is not a regular file, or too large)
    Empty,      // zero bytes
    Malformed,  // read, but not in the file's format (set by the format's reader)
};

// Identity of one version of a file: any write by anyone gives a new stamp
// (an atomic replacement is a new inode; an edit in place changes ctime).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// Stamp of the file now; a default stamp when it cannot be examined.
FileStamp StampOf(const std::filesystem::path& path);

struct FileBytes {
    ReadStatus status = ReadStatus::Missing; // Ok, Missing, Unreadable or Empty
    std::string bytes;
    int error = 0;   // errno of the failed call
    FileStamp stamp; // of the file that was read
};

// Size limits of the program's files: above them a file is Unreadable.
inline constexpr std::uintmax_t kMaxDataFileSize = 64u * 1024u * 1024u;    // JSON, images
inline constexpr std::uintmax_t kMaxLayoutFileSize = 16u * 1024u * 1024u;  // XML skin files
inline constexpr std::uintmax_t kMaxSettingsFileSize = 1u * 1024u * 1024u; // INI files

// The whole file, when it is a regular file (links followed) of at most
// `maxSize` bytes. Opened without blocking (O_NONBLOCK): a FIFO answers at
// once as Unreadable. A path that is known not to be a regular file is not
// opened at all.
FileBytes ReadFileBytes(const std::filesystem::path& path,
                        std::uintmax_t maxSize = kMaxDataFileSize);

// Whether the file could be read by ReadFileBytes, without reading it: Ok,
// Empty, Missing or Unreadable. For files another library opens by path
// (fonts); a check, not a guarantee against a file replaced meanwhile.
ReadStatus CheckReadableFile(const std::filesystem::path& path,
                             std::uintmax_t maxSize = kMaxDataFileSize);

// Writes through a temporary file in the same folder and renames it over the
// target, so a reader never sees half a file and a link in the target's place
// is replaced by the file (its target is never written). False when anything
// failed; the previous content is then untouched.
//
// Durable::No skips the flush to disk before the rename: profiles are saved on
// every accepted change (each slider step), and a flush costs milliseconds.
// Replacing by rename still leaves the old or the new content after a crash on
// the usual Linux file systems (ext4, xfs, btrfs order the data before the rename).
// Every replaced file is noted for FlushWrittenFiles().
enum class Durable { No, Yes };
struct WriteOptions {
    Durable durable = Durable::No;
    FileStamp* written = nullptr; // receives the stamp of the new file
    bool ownerOnly = false;       // mode 0600 whatever the old file had
};
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     WriteOptions options = {});

// "<file>.bak".
std::filesystem::path BackupPathFor(const std::filesystem::path& path);
// Keeps `bytes` (the content of `path` as it was read) as "<file>.bak", durably,
// before `path` is rewritten with something else. True when kept, or when there
// is nothing to keep (no bytes). A previous backup of the same file is replaced.
bool KeepBackup(const std::filesystem::path& path, std::string_view bytes);

// ".<target name>.<pid>.<counter>.tmp" beside the target; unique among the
// writers of this process.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target);
// The writer's pid when `fileName` has the form above; nullopt otherwise.
std::optional<long> TemporaryWriterPid(std::string_view fileName);

// The atomic write notes every file it replaced; FlushWrittenFiles() makes them
// and their folders durable (fsync) and forgets them. Call it when the program
// exits and when the system is about to suspend. False when a flush failed; the
// files that failed stay noted for the next call.
void NoteWrittenFile(const std::filesystem::path& path);
bool FlushWrittenFiles();
std::vector<std::filesystem::path> FilesAwaitingFlush();

} // namespace kx::fileio
