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
inline constexpr unsigned kOpenSettings = 3093;
inline constexpr unsigned kClearUpdateMark = 3094;
inline constexpr unsigned kShowSettingProgress = 3072;
// The updater's progress (wParam 1 finished, 2 and 3 failed, 4 percent in
// lParam), passed on to the settings window.
inline constexpr unsigned kUpdaterProgress = 3095;
} // namespace mainmsg

} // namespace kx
