// The maps between the program's key positions (0..169) and a keyboard's own
// key slots and LEDs, built by matching each position's built-in default code
// against the default codes the keyboard reports for its slots.
#pragma once

#include "device/model/keyboard/keyboard_default_codes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kx::model {

inline constexpr std::uint8_t kNoSlot = 255;
inline constexpr std::uint8_t kNoLed = 255;
// The most key slots a key table of one block (512 bytes, 3 per slot) holds.
inline constexpr int kMaxKeySlots = 170;

struct KeyMaps {
    std::array<std::uint8_t, kKeyboardPositionCount> slotOf;
    std::array<std::uint8_t, kKeyboardPositionCount> ledOf;
    KeyMaps() {
        slotOf.fill(kNoSlot);
        ledOf.fill(kNoLed);
    }
};

// `defaults` holds at least slotCount × 3 bytes, `leds` at least `slotCount` bytes.
// A position takes the first slot with its code; an LED index that is not
// below `slotCount` leaves the position without an LED. More than kMaxKeySlots
// slots (or too little data) gives empty maps.
KeyMaps BuildKeyMaps(std::span<const std::uint8_t> defaults, std::span<const std::uint8_t> leds,
                     int slotCount);

} // namespace kx::model
