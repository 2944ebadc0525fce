// A source of the screen's colours for the screen colour mode: the X root
// window on X11, the desktop portal's screen cast on Wayland. Each reports
// the grid statistics of screen_grid.h on a thread of its own.
#pragma once

#include "platform/screen/screen_grid.h"

#include <functional>
#include <memory>
#include <string>

namespace kx::audio {

class ScreenSource {
public:
    // Called on the source's thread after every pass.
    using ColoursFn = std::function<void(const ScreenColours&)>;

    virtual ~ScreenSource() = default;
    // Starts sampling; false when this session offers nothing to sample.
    virtual bool Start() = 0;
    // Ends sampling and waits for the source's thread.
    virtual void Stop() = 0;
    virtual bool Running() const = 0;
    // The part of the desktop to sample (the monitor the main window is on),
    // where the source can tell monitors apart; an empty area means all of it.
    virtual void SetArea(int x, int y, int width, int height) = 0;
    // Names the backend in debug lines ("x11", "screencast portal").
    virtual const char* Name() const = 0;
};

enum class SessionKind { X11, Wayland };

// The session this process runs in: Wayland when XDG_SESSION_TYPE says so, or,
// without it, when WAYLAND_DISPLAY is set; X11 otherwise.
SessionKind CurrentSession();
SessionKind SessionFrom(const char* sessionType, const char* waylandDisplay);

// The backend for the session: the screen cast portal on Wayland (its restore
// token kept in `tokenFile`), the X root window elsewhere.
std::unique_ptr<ScreenSource> MakeScreenSource(SessionKind session,
                                               ScreenSource::ColoursFn onColours,
                                               const std::string& tokenFile);

} // namespace kx::audio
