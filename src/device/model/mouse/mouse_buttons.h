// The mouse's eleven button positions: the default code that finds each on
// the device and the language key of its name, and the map from positions to
// the mouse's own key slots.
#pragma once

#include "device/model/keyboard/key_table.h"

#include <array>
#include <cstdint>
#include <span>

namespace kx::model {

inline constexpr int kMouseButtonCount = 11;

struct MouseButton {
    KeyCode defaultCode;
    const char* nameKey;
};

const std::array<MouseButton, kMouseButtonCount>& MouseButtons();

// Position p takes the first slot below slotCount whose three default-code
// bytes are its code; kNoSlot when none is.
SlotTable MouseSlotTable(std::span<const std::uint8_t> defaults, int slotCount);

} // namespace kx::model
