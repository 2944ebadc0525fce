// Assembling the base key code table the keyboard receives: the device's own
// default codes, with every assigned key position written at its slot. Macro
// assignments carry the macro's number in "macro.config"; on the device they
// carry a compact number, the macro's place among the macros the keys use,
// counted in position order. The macro image the device receives is built
// from the same list (UsedMacros), so the two always agree.
#pragma once

#include "device/model/keyboard/key_maps.h"
#include "profile/key_list_entry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kx::model {

// Positions 0..125 carry assignable keys; the rest are lamps only.
inline constexpr std::size_t kAssignablePositions = 126;
inline constexpr std::uint8_t kMacroType = 0x70;
inline constexpr std::uint8_t kMacroTypeAlt = 0x71;

constexpr bool IsMacroCode(const KeyCode& code) {
    return code.type == kMacroType || code.type == kMacroTypeAlt;
}

using SlotTable = std::array<std::uint8_t, kKeyboardPositionCount>;

// Macro numbers the keys that reach the device use, in first-use order.
std::vector<int> UsedMacros(const std::vector<KeyListEntry>& keys, const SlotTable& slotOf,
                            int slotCount, int macroCount);

// slotCount × 3 bytes: `defaults` with the written keys put in. A macro number that
// is not below macroCount sends the position's default code instead.
std::vector<std::uint8_t> AssembleKeyTable(std::span<const std::uint8_t> defaults,
                                           const SlotTable& slotOf, int slotCount,
                                           const std::vector<KeyListEntry>& keys, int macroCount);

// Restores the default of every macro key whose macro is gone; true when any was.
bool ResetMissingMacros(std::vector<KeyListEntry>& keys, int macroCount);

} // namespace kx::model
