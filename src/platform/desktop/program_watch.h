// Which programs are in use, for the automatic profiles: the focused window's
// program where the desktop says which window has the focus, else every
// program of the user that runs. Each watcher reacts to the desktop's or the
// kernel's events; only the /proc scan, where nothing else is available,
// looks again (once a second).
#pragma once

#include "platform/desktop/program_info.h"

#include <functional>
#include <memory>
#include <vector>

namespace kx::desktop {

enum class WatchKind {
    Auto,          // the focus where an X display is at hand, else the processes
    Focus,         // _NET_ACTIVE_WINDOW on the X display
    ProcessEvents, // the kernel's process connector
    ProcessScan,   // /proc, once a second
};

class ProgramWatch {
public:
    virtual ~ProgramWatch() = default;
    // "x11 focus", "process connector", "proc scan".
    virtual const char* Name() const = 0;
    // The focused program (none or one), or the running ones.
    const std::vector<ProgramInfo>& Programs() const { return m_programs; }
    // Called on the thread that made the watcher whenever Programs() changed.
    void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

protected:
    void SetPrograms(std::vector<ProgramInfo> programs);

private:
    std::vector<ProgramInfo> m_programs;
    std::function<void()> m_onChange;
};

// The watcher of that kind; Auto takes the first that starts of the focus
// (X11 sessions), the process connector and the scan. Null when the kind
// asked for cannot start. Needs a Qt event loop on the calling thread.
std::unique_ptr<ProgramWatch> StartProgramWatch(WatchKind kind = WatchKind::Auto);

} // namespace kx::desktop
