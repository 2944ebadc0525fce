// Event codes the keyboard sends on its notification collection: a 16-bit
// usage in an input report of the event report id.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kx::emu::events {

inline constexpr uint16_t kRefresh = 0x401;
inline constexpr uint16_t kReload = 0x402;
inline constexpr uint16_t kButton = 0x403; // the mouse: a button was pressed
inline constexpr uint16_t kKeyPressBase = 0x500;
inline constexpr uint16_t kKeyReleaseBase = 0x600;
inline constexpr uint16_t kProfileSwitch = 0x1000;
inline constexpr uint16_t kProfileSwitchMarked = 0x1100;

constexpr uint16_t KeyPress(uint8_t slot) {
    return static_cast<uint16_t>(kKeyPressBase + slot);
}
constexpr uint16_t KeyRelease(uint8_t slot) {
    return static_cast<uint16_t>(kKeyReleaseBase + slot);
}
// 0x10XY without a mark (X = 0), 0x11XY with one: Y the profile, X the mark.
constexpr uint16_t ProfileSwitch(uint8_t profile, std::optional<uint8_t> mark) {
    const auto low = static_cast<uint16_t>(((mark.value_or(0) & 0x0F) << 4) | (profile & 0x0F));
    return static_cast<uint16_t>((mark ? kProfileSwitchMarked : kProfileSwitch) | low);
}

// The input report carrying one event.
std::vector<uint8_t> EventReport(uint16_t code);

} // namespace kx::emu::events
