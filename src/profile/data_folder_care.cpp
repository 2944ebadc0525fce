#include "profile/data_folder_care.h"

#include "profile/timestamp_name.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace kx {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDamagedInfix = ".damaged-";
// Data folders are a few levels deep; this only bounds a strange tree.
constexpr int kMaxFolderDepth = 16;
constexpr int kMaxBackupAttempts = 1000;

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

int RemoveStaleTemporaryFiles(const fs::path& root) {
    return RemoveStaleIn(root, 0);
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
