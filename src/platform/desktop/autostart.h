// Starting the program at login: the XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/org.kestrelix.Kestrelix.desktop) that starts it
// in the tray. Present means on; removing it turns the start off.
#pragma once

#include <filesystem>
#include <string>

namespace kx::desktop {

inline constexpr const char* kAutostartFile = "org.kestrelix.Kestrelix.desktop";

// The entry's place: $XDG_CONFIG_HOME (when absolute) or $HOME/.config, then
// autostart/. Empty when neither is known.
std::filesystem::path AutostartEntryPath();
std::filesystem::path AutostartEntryPathFrom(const char* xdgConfigHome, const char* home);

// The entry starting `program --minimized`; empty when the path cannot be
// written in an Exec line (a line break in it).
std::string AutostartEntryText(const std::filesystem::path& program);

// Whether the entry exists and is not switched off (Hidden=true).
bool IsAutostartEnabled(const std::filesystem::path& entry);
bool IsAutostartEnabled();

// Writes (atomically) or removes the entry; false when that failed.
bool SetAutostart(const std::filesystem::path& entry, bool on,
                  const std::filesystem::path& program);
// The same for this user, starting the kestrelix program beside the running one.
bool SetAutostart(bool on);

} // namespace kx::desktop
