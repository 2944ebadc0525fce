// Names the calling thread as the system shows it (top -H, /proc/<pid>/task),
// so a profile or a wake-up count says which of our threads it is.
#pragma once

#include <string_view>

namespace kx {

// Longer names are cut to the system's 15 characters.
void NameThisThread(std::string_view name);

} // namespace kx
