#include "platform/desktop/program_info.h"

#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::desktop {
namespace {

// The command line is read only this far: matching needs the first entries,
// and a process can make its command line as long as it likes.
constexpr std::size_t kMaxCmdline = 4096;
constexpr std::size_t kMaxArgs = 4;

std::string ProcPath(int pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

std::vector<std::string> SplitArgs(std::string_view bytes) {
    std::vector<std::string> args;
    while (!bytes.empty() && args.size() < kMaxArgs) {
        const std::size_t end = bytes.find('\0');
        args.emplace_back(bytes.substr(0, end));
        if (end == std::string_view::npos)
            break;
        bytes.remove_prefix(end + 1);
    }
    return args;
}

} // namespace

bool ReadProcessProgram(int pid, ProgramInfo& out) {
    if (pid <= 0)
        return false;
    out = ProgramInfo{};
    out.pid = pid;
    char exe[4096];
    const ssize_t n = ::readlink(ProcPath(pid, "exe").c_str(), exe, sizeof exe - 1);
    if (n > 0)
        out.exe.assign(exe, static_cast<std::size_t>(n));
    const int fd = ::open(ProcPath(pid, "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return !out.exe.empty();
    std::string bytes(kMaxCmdline, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    out.args = SplitArgs(std::string_view(bytes.data(), got));
    return !out.exe.empty() || !out.args.empty();
}

bool OwnProcess(int pid) {
    struct stat info {};
    return ::stat(ProcPath(pid, "").c_str(), &info) == 0 && info.st_uid == ::getuid();
}

} // namespace kx::desktop

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <set>

namespace kx::desktop {

std::vector<ProgramInfo> RunningPrograms() {
    std::vector<ProgramInfo> out;
    std::set<std::string> seen;
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return out;
    while (const dirent* entry = ::readdir(dir)) {
        const int pid = std::atoi(entry->d_name);
        ProgramInfo program;
        if (pid <= 0 || pid == ::getpid() || !OwnProcess(pid) ||
            !ReadProcessProgram(pid, program) || program.exe.empty() ||
            !seen.insert(program.exe).second)
            continue;
        out.push_back(std::move(program));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const ProgramInfo& a, const ProgramInfo& b) {
        return std::filesystem::path(a.exe).filename() < std::filesystem::path(b.exe).filename();
    });
    return out;
}

} // namespace kx::desktop
