// What the program watchers know of a program: its process and, when it was
// seen through its window, the window's class.
#pragma once

#include <string>
#include <vector>

namespace kx::desktop {

struct ProgramInfo {
    int pid = 0;
    std::string exe;               // the executable's path; empty when it cannot be read
    std::vector<std::string> args; // the command line, at most a few entries
    std::string windowClass;       // WM_CLASS's class and instance parts, when seen
    std::string windowInstance;
    bool operator==(const ProgramInfo&) const = default;
};

// The process `pid` as /proc shows it; false when it is gone or not readable.
bool ReadProcessProgram(int pid, ProgramInfo& out);
// Whether the process belongs to the user running this program.
bool OwnProcess(int pid);

} // namespace kx::desktop

namespace kx::desktop {

// The user's running programs, one per executable, by file name.
std::vector<ProgramInfo> RunningPrograms();

} // namespace kx::desktop
