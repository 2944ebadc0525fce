#include "platform/desktop/program_watch.h"

#include "platform/debug_out.h"
#include "platform/desktop/process_watch.h"
#include "platform/desktop/x11_focus_watch.h"

#include <cstdlib>
#include <string>

namespace kx::desktop {
namespace {

// A Wayland session shows X clients' focus only while one of them has it.
bool WaylandSession() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (wayland && *wayland) || (type && std::string(type) == "wayland");
}

std::unique_ptr<ProgramWatch> Start(WatchKind kind) {
    switch (kind) {
    case WatchKind::Focus:
        return X11FocusWatch::Start();
    case WatchKind::ProcessEvents:
        return ProcessWatch::Start(ProcessWatch::Source::Connector);
    case WatchKind::ProcessScan:
        return ProcessWatch::Start(ProcessWatch::Source::Scan);
    case WatchKind::Auto:
        break;
    }
    std::unique_ptr<ProgramWatch> watch;
    if (!WaylandSession())
        watch = Start(WatchKind::Focus);
    if (!watch)
        watch = Start(WatchKind::ProcessEvents);
    if (!watch)
        watch = Start(WatchKind::ProcessScan);
    return watch;
}

} // namespace

void ProgramWatch::SetPrograms(std::vector<ProgramInfo> programs) {
    if (programs == m_programs)
        return;
    m_programs = std::move(programs);
    if (m_onChange)
        m_onChange();
}

std::unique_ptr<ProgramWatch> StartProgramWatch(WatchKind kind) {
    std::unique_ptr<ProgramWatch> watch = Start(kind);
    if (DebugOut::Enabled())
        DebugOut::Line(std::string("program watch: ") + (watch ? watch->Name() : "none"));
    return watch;
}

} // namespace kx::desktop
