// Where the update server is: "UpdateUrl" of the program's settings file,
// overridden by the environment variable KESTRELIX_UPDATE_URL. Empty when
// none is configured; the check then reaches no server.
#pragma once

#include <string>

namespace kx::update {

// settingsFile empty: the user's settings file (~/.config/Kestrelix/Kestrelix.ini).
std::string UpdateBaseUrl(const std::string& settingsFile = {});

} // namespace kx::update
