// The program's one diagnostic sink. Off by default; KESTRELIX_DEBUG=1 sends
// lines to stderr, KESTRELIX_DEBUG_FILE=<path> appends them to a file. Tests
// may install a capture to read what was written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kx {

class DebugOut {
public:
    using Capture = std::function<void(std::string_view line)>;

    // Writes one line (UTF-8, no trailing newline needed) when the sink is on.
    static void Line(std::string_view line);
    static bool Enabled();
    // Replaces the destination for the calling process (null restores the environment's).
    static void SetCapture(Capture capture);
};

} // namespace kx
