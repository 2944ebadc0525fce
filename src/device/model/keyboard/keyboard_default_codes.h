// The built-in default key code of every key position (0..169) of the
// keyboard picture. These codes identify a position on any keyboard of the
// family: the device reports the default code of each of its own key slots,
// and positions are matched to slots by equal codes. Positions without a key
// hold the empty code 20 00 00.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace kx {

inline constexpr std::size_t kKeyboardPositionCount = 170;

// type, value 1, value 2. For type 0x20 value 1 is the modifier mask and
// value 2 the HID keyboard usage; for consumer keys (0x30) value 1 is the low
// byte of the usage.
using KeyboardDefaultCode = std::array<std::uint8_t, 3>;

namespace detail {

constexpr std::uint8_t kKeyType = 0x20;

constexpr std::array<KeyboardDefaultCode, kKeyboardPositionCount> BuildKeyboardDefaultCodes() {
    std::array<KeyboardDefaultCode, kKeyboardPositionCount> codes{};
    for (auto& code : codes) {
        code = {kKeyType, 0x00, 0x00};
    }
    // Plain keys: a run of HID usages starting at a position.
    auto usages = [&codes](std::size_t first, std::initializer_list<std::uint8_t> list) {
        for (std::uint8_t usage : list) {
            codes[first++] = {kKeyType, 0x00, usage};
        }
    };
    auto put = [&codes](std::size_t position, std::uint8_t type, std::uint8_t v1, std::uint8_t v2) {
        codes[position] = {type, v1, v2};
    };

    // Escape, F1-F12, Print Screen, Scroll Lock, Pause
    usages(0, {0x29, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46,
               0x47, 0x48});
    put(16, 0xA0, 0x1B, 0x00); // GM key
    put(17, 0x30, 0xE2, 0x00); // Mute
    put(18, 0x30, 0xEA, 0x00); // Volume Down
    put(19, 0x30, 0xE9, 0x00); // Volume Up
    put(20, 0x30, 0x92, 0x01); // Calculator
    // ` 1 2 3 4 5 6 7 8 9 0 - = Backspace
    usages(21,
           {0x35, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x2D, 0x2E, 0x2A});
    // Insert, Home, Page Up, Num Lock, keypad / * -
    usages(35, {0x49, 0x4A, 0x4B, 0x53, 0x54, 0x55, 0x56});
    // Tab, Q W E R T Y U I O P [ ] backslash
    usages(42,
           {0x2B, 0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12, 0x13, 0x2F, 0x30, 0x31});
    // Delete, End, Page Down, keypad 7 8 9
    usages(56, {0x4C, 0x4D, 0x4E, 0x5F, 0x60, 0x61});
    // non-US #, Caps Lock, A S D F G H J K L ; ' Enter
    usages(62,
           {0x32, 0x39, 0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x33, 0x34, 0x28});
    // keypad 4 5 6, International 4 and 5, Lang 1 and 2, International 2
    usages(76, {0x5C, 0x5D, 0x5E, 0x8A, 0x8B, 0x90, 0x91, 0x88});
    put(84, kKeyType, 0x02, 0x00); // Left Shift
    // Z X C V B N M , . /
    usages(85, {0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10, 0x36, 0x37, 0x38});
    put(95, kKeyType, 0x20, 0x00); // Right Shift
    // Up, keypad 1 2 3, International 1 and 3, non-US backslash, keypad comma
    usages(96, {0x52, 0x59, 0x5A, 0x5B, 0x87, 0x89, 0x64, 0x85});
    put(105, kKeyType, 0x01, 0x00); // Left Ctrl
    put(106, kKeyType, 0x08, 0x00); // Left GUI
    put(107, kKeyType, 0x04, 0x00); // Left Alt
    put(108, kKeyType, 0x00, 0x2C); // Space
    put(109, kKeyType, 0x40, 0x00); // Right Alt
    put(110, 0xA0, 0x01, 0x00);     // Fn
    put(111, kKeyType, 0x00, 0x65); // Application
    put(112, kKeyType, 0x10, 0x00); // Right Ctrl
    // Left, Down, Right, keypad 0 . Enter +
    usages(113, {0x50, 0x51, 0x4F, 0x62, 0x63, 0x58, 0x57});
    for (std::uint8_t m = 1; m <= 5; ++m) {
        put(119 + m, 0xD0, 0xA2, m); // M1-M5
    }
    put(125, kKeyType, 0x80, 0x00); // Right GUI
    return codes;
}

} // namespace detail

inline constexpr std::array<KeyboardDefaultCode, kKeyboardPositionCount> kKeyboardDefaultCodes =
    detail::BuildKeyboardDefaultCodes();

// Spot checks against the layout: the last key of each run.
static_assert(kKeyboardDefaultCodes[15] == KeyboardDefaultCode{0x20, 0x00, 0x48});
static_assert(kKeyboardDefaultCodes[20] == KeyboardDefaultCode{0x30, 0x92, 0x01});
static_assert(kKeyboardDefaultCodes[103] == KeyboardDefaultCode{0x20, 0x00, 0x85});
static_assert(kKeyboardDefaultCodes[104] == KeyboardDefaultCode{0x20, 0x00, 0x00});
static_assert(kKeyboardDefaultCodes[119] == KeyboardDefaultCode{0x20, 0x00, 0x57});
static_assert(kKeyboardDefaultCodes[124] == KeyboardDefaultCode{0xD0, 0xA2, 0x05});
static_assert(kKeyboardDefaultCodes[169] == KeyboardDefaultCode{0x20, 0x00, 0x00});

} // namespace kx
