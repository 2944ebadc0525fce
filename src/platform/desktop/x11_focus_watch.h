// The focused window's program on an X display: the window manager announces
// each change of _NET_ACTIVE_WINDOW on the root window, and the window's
// _NET_WM_PID and WM_CLASS say whose it is. Nothing is asked of the server
// between changes.
#pragma once

#include "platform/desktop/program_watch.h"

#include <QSocketNotifier>
#include <memory>

struct xcb_connection_t;

namespace kx::desktop {

class X11FocusWatch : public ProgramWatch {
public:
    // Null without a display ($DISPLAY).
    static std::unique_ptr<X11FocusWatch> Start();
    ~X11FocusWatch() override;
    const char* Name() const override { return "x11 focus"; }

private:
    X11FocusWatch() = default;
    bool Open();
    void OnReadable();
    void ReadActiveWindow();
    ProgramInfo ProgramOf(unsigned window);

    xcb_connection_t* m_x = nullptr;
    unsigned m_root = 0;
    unsigned m_activeAtom = 0;
    unsigned m_pidAtom = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace kx::desktop
