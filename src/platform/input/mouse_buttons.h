// The mouse buttons a macro records, as each capture names them: the X
// protocol's button numbers and the kernel's input codes.
#pragma once

#include "platform/input/input_capture.h"

#include <optional>

namespace kx {

struct MouseButtonName {
    int x;     // X button number (4 to 7 are the wheel, which no macro records)
    int evdev; // BTN_* code
    MouseButton button;
};

std::optional<MouseButton> ButtonOfX(int xButton);
std::optional<MouseButton> ButtonOfEvdev(int code);

} // namespace kx
