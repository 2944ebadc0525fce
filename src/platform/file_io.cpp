#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <mutex>
#include <set>

namespace kx::fileio {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";

std::mutex g_writtenMutex;
std::set<fs::path> g_written;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closing can report a deferred write error, so the writer checks it.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool ReadAll(int fd, std::string& out, std::size_t size) {
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, out.data() + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

FileStamp StampFrom(const struct stat& info) {
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.mtimeNs =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.ctimeNs =
        static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

// A regular file of at most maxSize bytes.
bool Acceptable(const struct stat& info, std::uintmax_t maxSize) {
    return S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) <= maxSize;
}

// The file opened for reading, without blocking, with its status in `info`;
// -1 with `status` set when it is missing, not a regular file or too large.
int OpenForReading(const fs::path& path, std::uintmax_t maxSize, struct stat& info,
                   ReadStatus& status, int& error) {
    // Something other than a regular file is refused before it is opened:
    // opening a device node can have effects of its own.
    if (::stat(path.c_str(), &info) == 0 && !Acceptable(info, maxSize)) {
        status = ReadStatus::Unreadable;
        return -1;
    }
    // O_NONBLOCK: a FIFO put there since the check cannot hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !Acceptable(info, maxSize)) {
        error = errno;
        ::close(fd);
        status = ReadStatus::Unreadable;
        return -1;
    }
    status = info.st_size == 0 ? ReadStatus::Empty : ReadStatus::Ok;
    return fd;
}

// Digits only, 1..10 of them (a pid or a counter), value in `out`.
bool ParseNumber(std::string_view text, long& out) {
    if (text.empty() || text.size() > 10)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && text.front() != '-' &&
           text.front() != '+';
}

// fsync of a file or folder; one that is gone since needs nothing. Opened
// without blocking, whatever has been put in the file's place since.
bool Sync(const fs::path& path, int flags) {
    const int fd = ::open(path.empty() ? "." : path.c_str(),
                          O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags);
    if (fd < 0)
        return errno == ENOENT;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

FileStamp StampOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? StampFrom(info) : FileStamp{};
}

FileBytes ReadFileBytes(const fs::path& path, std::uintmax_t maxSize) {
    FileBytes result;
    struct stat info {};
    FileDescriptor fd(OpenForReading(path, maxSize, info, result.status, result.error));
    if (fd.get() < 0) {
        return result;
    }
    result.stamp = StampFrom(info);
    if (result.status == ReadStatus::Empty) {
        return result;
    }
    if (!ReadAll(fd.get(), result.bytes, static_cast<std::size_t>(info.st_size))) {
        result.error = errno;
        result.bytes.clear();
        result.status = ReadStatus::Unreadable;
    }
    return result;
}

ReadStatus CheckReadableFile(const fs::path& path, std::uintmax_t maxSize) {
    struct stat info {};
    ReadStatus status = ReadStatus::Missing;
    int error = 0;
    FileDescriptor fd(OpenForReading(path, maxSize, info, status, error));
    return status;
}

bool WriteFileAtomic(const fs::path& path, std::string_view bytes, WriteOptions options) {
    if (path.empty() || !path.has_filename()) {
        return false;
    }
    // O_EXCL: the name is unique in this process, and never taken from another.
    fs::path temporary = TemporaryPathFor(path);
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                             options.ownerOnly ? 0600 : 0666));
    if (fd.get() < 0) {
        return false;
    }
    // Replacing a file keeps its permissions (those of the file itself, not
    // of what a link in its place points to); a private one never widens.
    struct stat previous {};
    if (!options.ownerOnly && ::lstat(path.c_str(), &previous) == 0 && S_ISREG(previous.st_mode)) {
        ::fchmod(fd.get(), previous.st_mode & 07777);
    }
    bool ok = WriteAll(fd.get(), bytes);
    if (ok && options.durable == Durable::Yes) {
        ok = ::fdatasync(fd.get()) == 0;
    }
    ok = fd.close() && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Noted for the flush at exit or suspend: the rename is not on disk yet.
    NoteWrittenFile(path);
    // Taken after the rename, which changes the file's ctime.
    if (options.written != nullptr) {
        *options.written = StampOf(path);
    }
    return true;
}

fs::path BackupPathFor(const fs::path& path) {
    fs::path backup = path;
    backup += ".bak";
    return backup;
}

bool KeepBackup(const fs::path& path, std::string_view bytes) {
    return bytes.empty() || WriteFileAtomic(BackupPathFor(path), bytes, {Durable::Yes});
}

fs::path TemporaryPathFor(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                       std::to_string(counter.fetch_add(1)) + std::string(kTemporarySuffix);
    return target.parent_path() / name;
}

std::optional<long> TemporaryWriterPid(std::string_view name) {
    if (name.size() <= kTemporarySuffix.size() + 1 || name.front() != '.' ||
        !name.ends_with(kTemporarySuffix))
        return std::nullopt;
    name.remove_prefix(1);
    name.remove_suffix(kTemporarySuffix.size());
    const std::size_t counterDot = name.rfind('.');
    if (counterDot == std::string_view::npos || counterDot == 0)
        return std::nullopt;
    const std::size_t pidDot = name.rfind('.', counterDot - 1);
    long counter = 0;
    long pid = 0;
    // pidDot > 0: the target's own name is not empty.
    if (pidDot == std::string_view::npos || pidDot == 0 ||
        !ParseNumber(name.substr(counterDot + 1), counter) ||
        !ParseNumber(name.substr(pidDot + 1, counterDot - pidDot - 1), pid) || pid <= 0 ||
        pid > INT_MAX)
        return std::nullopt;
    return pid;
}

void NoteWrittenFile(const fs::path& path) {
    std::lock_guard lock(g_writtenMutex);
    g_written.insert(path);
}

bool FlushWrittenFiles() {
    std::set<fs::path> files;
    {
        std::lock_guard lock(g_writtenMutex);
        files.swap(g_written);
    }
    std::set<fs::path> folders;
    bool ok = true;
    for (const fs::path& file : files) {
        folders.insert(file.parent_path());
        if (!Sync(file, 0)) {
            ok = false;
            NoteWrittenFile(file);
        }
    }
    // The folder holds the renames that put the new files in place.
    for (const fs::path& folder : folders)
        ok = Sync(folder, O_DIRECTORY) && ok;
    return ok;
}

std::vector<fs::path> FilesAwaitingFlush() {
    std::lock_guard lock(g_writtenMutex);
    return {g_written.begin(), g_written.end()};
}

} // namespace kx::fileio
