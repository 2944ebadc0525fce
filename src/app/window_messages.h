// Message numbers the program's windows send each other.
#pragma once

namespace kx {

// Messages of the main window (numbers as the device classes and entries send them);
// kLanguageChanged also reaches the windows that show texts of their own.
namespace mainmsg {
inline constexpr unsigned kLinkStateHint = 3330;
inline constexpr unsigned kShowEntry = 3331;
inline constexpr unsigned kTray = 1025;
inline constexpr unsigned kLanguageChanged = 3089; // wParam: the chosen language index
inline constexpr unsigned kHookControl = 1054;     // wParam 1: capture a key, 0: stop
} // namespace mainmsg

} // namespace kx
