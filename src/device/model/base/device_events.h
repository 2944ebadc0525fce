// The 16-bit event codes a keyboard sends on its notification collection.
#pragma once

#include <cstdint>

namespace kx::model {

namespace event {
inline constexpr std::uint16_t kRefresh = 0x401;
inline constexpr std::uint16_t kReload = 0x402;
inline constexpr std::uint16_t kKeyPress = 0x500;             // + key slot
inline constexpr std::uint16_t kKeyRelease = 0x600;           // + key slot
inline constexpr std::uint16_t kProfileSwitch = 0x1000;       // + X * 16 + profile
inline constexpr std::uint16_t kProfileSwitchMarked = 0x1100; // the same, X kept in the record
} // namespace event

enum class EventKind { Ignored, Refresh, Reload, KeyPress, KeyRelease, ProfileSwitch };

struct DeviceEvent {
    EventKind kind = EventKind::Ignored;
    std::uint8_t slot = 0;    // key events
    std::uint8_t profile = 0; // profile switches: the low four bits
    std::uint8_t mark = 0;    // 0x11XY: X
    bool marked = false;
};

DeviceEvent DecodeKeyboardEvent(std::uint16_t code);

} // namespace kx::model
