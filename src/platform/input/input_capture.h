// Key and button events captured while a recording or a key capture runs,
// and the interface of the layers that capture them.
#pragma once

#include <cstdint>
#include <functional>

namespace kx {

// Mouse buttons a macro knows; Back is the first X button, Forward the second.
enum class MouseButton { Left, Right, Middle, Back, Forward };

struct InputEvent {
    enum class Kind { Key, Button };
    Kind kind = Kind::Key;
    bool press = false;
    int evdev = 0; // keys: Linux input code (X keycode - 8)
    MouseButton button = MouseButton::Left;
    std::uint32_t timeMs = 0; // the event's own time stamp
    int x = 0, y = 0;         // buttons: screen position
};

// Where captured input comes from.
enum class CaptureScope {
    Desktop,    // every program on the display
    OwnWindows, // only what reaches the program's own windows
};

class InputCapture {
public:
    using Sink = std::function<void(const InputEvent&)>;
    virtual ~InputCapture() = default;
    // Events reach the sink on the UI thread until Stop. False when the
    // capture cannot run here.
    virtual bool Start(Sink sink) = 0;
    virtual void Stop() = 0;
    virtual CaptureScope Scope() const = 0;
};

} // namespace kx
