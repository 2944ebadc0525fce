/*
 * Matches each position's built-in code against the codes the keyboard reports, then follows the
 * slot found to its LED.
 */
#include "device/model/keyboard/key_maps.h"

#include <algorithm>

namespace kx::model {
namespace {

bool SlotHasCode(std::span<const std::uint8_t> defaults, int slot,
                 const KeyboardDefaultCode& code) {
    // Slot 5 starts at byte 15; the caller's size check keeps the read inside `defaults`.
    const auto at = defaults.begin() + 3 * slot;
    return std::equal(code.begin(), code.end(), at);
}

} // namespace

KeyMaps BuildKeyMaps(std::span<const std::uint8_t> defaults, std::span<const std::uint8_t> leds,
                     int slotCount) {
    KeyMaps maps;
    if (slotCount <= 0 || slotCount > kMaxKeySlots ||
        defaults.size() < std::size_t(slotCount) * 3 || leds.size() < std::size_t(slotCount))
        return maps;
    for (std::size_t p = 0; p < kKeyboardPositionCount; ++p) {
        for (int k = 0; k < slotCount; ++k) {
            if (SlotHasCode(defaults, k, kKeyboardDefaultCodes[p])) {
                // A slot number is at most 169, so the cast loses nothing and cannot collide with
                // kNoSlot (255).
                maps.slotOf[p] = static_cast<std::uint8_t>(k);
                break;
            }
        }
        const std::uint8_t slot = maps.slotOf[p];
        if (slot != kNoSlot && leds[slot] < slotCount)
            maps.ledOf[p] = leds[slot];
    }
    return maps;
}

} // namespace kx::model
