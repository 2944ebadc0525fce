// The desktop session's key auto-repeat, set where the session lets a program
// set it for its user: an X11 session (XKB on the display's core keyboard).
// Under Wayland (or with no display) nothing can be set for the user's other
// programs, and the keyboard page keeps the values in the profile only.
#pragma once

#include <optional>
#include <string>

namespace kx::desktop {

struct KeyRepeat {
    int delayMs = 0;    // before the first repeat
    int intervalMs = 0; // between repeats
    bool operator==(const KeyRepeat&) const = default;
};

// The keyboard panel's values: rate slider 0..100 (slow to fast, 2.5 to 30
// repeats a second) and delay index 0..3 (250 ms steps from 250 ms). Values
// outside their range are taken as the nearest end.
KeyRepeat KeyRepeatOf(int rate, int delayIndex);

// The panel's values nearest to a repeat the session has: what the slider and
// the delay options show for it.
struct PanelRepeat {
    int rate = 0;
    int delayIndex = 0;
};
PanelRepeat PanelRepeatOf(const KeyRepeat& repeat);

class SessionKeyRepeat {
public:
    // display: an X display name; empty means the session's ($DISPLAY).
    explicit SessionKeyRepeat(std::string display = {});

    // True where the values reach the user's session.
    bool Available() const;
    bool Apply(const KeyRepeat& repeat) const;
    std::optional<KeyRepeat> Read() const;

private:
    std::string m_display;
};

} // namespace kx::desktop
