// The program's installed version: "DisplayVersion" from the settings file
// when it gives one, else the version this build was made as.
#pragma once

#include <string>

namespace kx {

// Every full stop removed, the rest read as a decimal number ("1.0.2" gives 102;
// no leading digits give 0).
int VersionNumberFromText(const std::string& text);

std::string BuildVersionText();
// `settingsFile` empty: the user's settings file (~/.config/Kestrelix/Kestrelix.ini).
std::string InstalledVersionText(const std::string& settingsFile = {});
int InstalledVersion(const std::string& settingsFile = {});

} // namespace kx
