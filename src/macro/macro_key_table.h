// The keys and mouse buttons a recording or a key capture knows: what each
// is called (a language-string key) and what it becomes in a macro event and
// in a key code. Keys are found by their Linux input code (X keycode - 8).
#pragma once

#include "macro/macro_event.h"
#include "platform/input/input_capture.h"

#include <array>
#include <cstdint>

namespace kx {

struct MacroKeyRow {
    const char* nameKey;
    int evdev;             // Linux input event code
    std::uint8_t modifier; // modifier bit of rows 0-7, else 0
    std::uint8_t usage;    // HID keyboard usage of the other rows, else 0
};

inline constexpr int kMacroKeyRows = 113;
inline constexpr int kMacroModifierRows = 8;
const std::array<MacroKeyRow, kMacroKeyRows>& MacroKeyTable();

// The row of a key, or -1 for keys the table does not hold.
int MacroKeyRowOfEvdev(int evdev);
// Type 10 with the usage, or type 9 with the modifier bit.
MacroEvent MacroKeyEvent(int row, bool down);
// The three bytes of the key assignment: 0x20, modifier bit, usage.
std::array<std::uint8_t, 3> MacroKeyCode(int row);

struct MacroButtonRow {
    const char* nameKey;
    int button; // "Button" of the event
};
// Back is the first X button, Forward the second.
const MacroButtonRow& MacroButtonOf(MouseButton button);
MacroEvent MacroButtonEvent(MouseButton button, bool down);

} // namespace kx
