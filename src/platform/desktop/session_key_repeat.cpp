#include "platform/desktop/session_key_repeat.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace kx::desktop {
namespace {

constexpr int kDelayStepMs = 250;
constexpr int kDelayOptions = 4;
constexpr double kSlowestPerSecond = 2.5;
constexpr double kFastestPerSecond = 30.0;

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

bool WaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return std::getenv("WAYLAND_DISPLAY") || (type && std::string(type) == "wayland");
}

// A connection with XKB, or null.
DisplayPtr OpenXkb(const std::string& name) {
    int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    Display* d = XkbOpenDisplay(name.empty() ? nullptr : name.c_str(), nullptr, nullptr, &major,
                                &minor, &reason);
    DisplayPtr display(d);
    if (reason != XkbOD_Success)
        display.reset();
    return display;
}

} // namespace

KeyRepeat KeyRepeatOf(int rate, int delayIndex) {
    const double speed = std::clamp(rate, 0, 100) / 100.0;
    // Linear in repeats per second, not in milliseconds: rate 50 gives 16.25 a second, which
    // becomes 62 ms below, while rate 0 gives 400 ms and rate 100 gives 33 ms.
    const double perSecond = kSlowestPerSecond + speed * (kFastestPerSecond - kSlowestPerSecond);
    // Index 0 gives 250 ms and index 3 gives 1000 ms; an index of 7 is clamped to 3.
    const int delay = (std::clamp(delayIndex, 0, kDelayOptions - 1) + 1) * kDelayStepMs;
    return {delay, static_cast<int>(std::lround(1000.0 / perSecond))};
}

PanelRepeat PanelRepeatOf(const KeyRepeat& repeat) {
    PanelRepeat out;
    if (repeat.intervalMs > 0) {
        const double perSecond = 1000.0 / repeat.intervalMs;
        const double speed =
            (perSecond - kSlowestPerSecond) / (kFastestPerSecond - kSlowestPerSecond);
        out.rate = std::clamp(static_cast<int>(std::lround(speed * 100.0)), 0, 100);
    }
    out.delayIndex =
        std::clamp(static_cast<int>(std::lround(double(repeat.delayMs) / kDelayStepMs)) - 1, 0,
                   kDelayOptions - 1);
    return out;
}

SessionKeyRepeat::SessionKeyRepeat(std::string display) : m_display(std::move(display)) {}

bool SessionKeyRepeat::Available() const {
    // XWayland would take the values, but Wayland programs would not see them.
    if (m_display.empty() && WaylandSession())
        return false;
    return OpenXkb(m_display) != nullptr;
}

bool SessionKeyRepeat::Apply(const KeyRepeat& repeat) const {
    if (m_display.empty() && WaylandSession())
        return false;
    DisplayPtr d = OpenXkb(m_display);
    if (!d || repeat.delayMs <= 0 || repeat.intervalMs <= 0)
        return false;
    const bool ok = XkbSetAutoRepeatRate(d.get(), XkbUseCoreKbd, repeat.delayMs, repeat.intervalMs);
    // Sends the request and waits until the server has processed it, before the connection closes.
    XSync(d.get(), False);
    return ok;
}

std::optional<KeyRepeat> SessionKeyRepeat::Read() const {
    DisplayPtr d = OpenXkb(m_display);
    unsigned delay = 0, interval = 0;
    if (!d || !XkbGetAutoRepeatRate(d.get(), XkbUseCoreKbd, &delay, &interval))
        return std::nullopt;
    return KeyRepeat{static_cast<int>(delay), static_cast<int>(interval)};
}

} // namespace kx::desktop
