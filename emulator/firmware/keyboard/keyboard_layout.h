// The emulated keyboard's own key order: a 6 × 21 switch matrix scanned
// column by column (slot = column × 6 + row), with an LED chain that snakes
// through the rows. Neither order is the program's key-position order, so a
// program that maps positions to slots and LEDs really has to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kx::emu {

struct KeyCode {
    uint8_t type = 0x20;
    uint8_t value1 = 0;
    uint8_t value2 = 0;
    bool operator==(const KeyCode&) const = default;
};

inline constexpr int kMatrixRows = 6;
inline constexpr int kMatrixColumns = 21;
inline constexpr int kKeyboardSlots = kMatrixRows * kMatrixColumns; // 126
inline constexpr KeyCode kEmptyKey{0x20, 0x00, 0x00};

struct KeyboardLayout {
    std::vector<KeyCode> defaults;  // per slot; kEmptyKey where the matrix has no switch
    std::vector<uint8_t> ledOfSlot; // a permutation of 0 .. slots − 1
};

const KeyboardLayout& FullSizeLayout();

} // namespace kx::emu
