// The desktop's on-screen keyboard: the first of the known programs found on
// the search path. Starting it again while the one started is still running
// does nothing.
#pragma once

#include <string>

namespace kx::desktop {

// The program's path, or empty when no on-screen keyboard is installed.
std::string FindOnScreenKeyboard();

// False when none is installed or it would not start; true when it runs.
bool StartOnScreenKeyboard();

} // namespace kx::desktop
