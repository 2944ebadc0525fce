/*
 * Cleans up after interrupted atomic writes, makes finished ones durable and moves unusable files
 * out of the way. TemporaryPathFor builds a name and TemporaryWriterPid parses the same form, so
 * the two must change together; the clean-up removes only regular files whose names pass that
 * parser. Replaced files collect in one process-wide set until FlushWrittenFiles takes them, and
 * those that fail go back into it. Backups use a move that cannot overwrite, so a name already
 * taken leads to the next number.
 */
#include "profile/data_folder_care.h"

#include "profile/timestamp_name.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>

namespace kx {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kDamagedInfix = ".damaged-";
// Data folders are a few levels deep; this only bounds a strange tree.
constexpr int kMaxFolderDepth = 16;
constexpr int kMaxBackupAttempts = 1000;

std::mutex g_writtenMutex;
// Guarded by g_writtenMutex. Being a set, it holds a file saved many times once, so it costs one
// flush.
std::set<fs::path> g_written;

// Digits only, 1..10 of them (a pid or a counter), value in `out`.
bool ParseNumber(std::string_view text, long& out) {
    if (text.empty() || text.size() > 10)
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && text.front() != '-' &&
           text.front() != '+';
}

bool WriterRunning(long pid) {
    // Signal 0 only tests for the process. EPERM means it exists but belongs to another user, so
    // it counts as running.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool Stale(const struct stat& info, long pid) {
    const std::time_t now = std::time(nullptr);
    // Age counts even when the pid is running, since the number may have passed to an unrelated
    // process.
    return now - info.st_mtime > kStaleTemporaryAge.count() || !WriterRunning(pid);
}

int RemoveStaleIn(const fs::path& folder, int depth) {
    int removed = 0;
    std::error_code ec;
    // A folder that cannot be opened or read further ends the loop through `ec`; what was removed
    // so far still counts.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        struct stat info {};
        // lstat describes a link itself, so a linked folder is not entered and a linked file is
        // not removed.
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (depth < kMaxFolderDepth)
                removed += RemoveStaleIn(path, depth + 1);
            continue;
        }
        const std::optional<long> pid = TemporaryWriterPid(path.filename().string());
        if (S_ISREG(info.st_mode) && pid && Stale(info, *pid) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

// fsync of a file or folder; one that is gone since needs nothing.
bool Sync(const fs::path& path, int flags) {
    // The parent path of a bare file name is empty and stands for the working directory.
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno == ENOENT;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Moves `from` to `to` unless `to` exists; false with errno EEXIST when it does.
bool MoveWithoutReplacing(const fs::path& from, const fs::path& to) {
    // The kernel checks and renames in one step; a separate test for `to` would leave a gap in
    // which another process could create it.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link cannot replace either.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

} // namespace

// The pid separates processes and the atomic counter separates threads and repeated writes. The
// file lies beside its target, so the final rename stays within one folder.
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
    // ".a.ini.123.4.tmp" becomes "a.ini.123.4"; searching from the right finds counter 4, then pid
    // 123, and leaves the dots of the target's name alone.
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

int RemoveStaleTemporaryFiles(const fs::path& root) {
    return RemoveStaleIn(root, 0);
}

void NoteWrittenFile(const fs::path& path) {
    std::lock_guard lock(g_writtenMutex);
    g_written.insert(path);
}

bool FlushWrittenFiles() {
    std::set<fs::path> files;
    {
        std::lock_guard lock(g_writtenMutex);
        // The set is taken over in one swap, so the slow fsync calls run without the lock and
        // writers can go on noting files.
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

std::optional<fs::path> SetDamagedFileAside(const fs::path& path) {
    const std::string base = path.string() + std::string(kDamagedInfix) + MakeTimestampName();
    for (int n = 1; n <= kMaxBackupAttempts; ++n) {
        // The first try has no number and the second ends in "-2", for backups made under the same
        // timestamp.
        const fs::path backup = n == 1 ? base : base + "-" + std::to_string(n);
        if (MoveWithoutReplacing(path, backup))
            return backup;
        // Only a taken name is worth another try; other errors would not go away with a new
        // number.
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

bool MakeRoomForFreshFile(const fs::path& path, json::ReadStatus status) {
    std::error_code ec;
    switch (status) {
    case json::ReadStatus::Missing:
        return true;
    case json::ReadStatus::Empty: // nothing in it to keep
        fs::remove(path, ec);
        return !ec;
    // Any other status may mean content worth keeping, so the file is moved and not deleted.
    default:
        return SetDamagedFileAside(path).has_value();
    }
}

} // namespace kx
