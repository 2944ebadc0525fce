// One recorded input event of a macro, as stored in a macro file and as the
// 4-byte record a device plays.
#pragma once

#include <json/json.h>

#include <array>
#include <cstdint>
#include <optional>

namespace kx {

enum MacroEventType : int {
    kMacroMouseButton = 1,
    kMacroHorizontalMove = 4,
    kMacroVerticalMove = 5,
    kMacroModifierKey = 9,
    kMacroKey = 10,
};

inline constexpr int kMaxMacroDelay = 65535;
inline constexpr int kMaxMacroEvents = 250;
inline constexpr int kMaxMacros = 50;

struct MacroEvent {
    int type = 0;
    int button = 0;
    bool down = false;
    int delay = 0; // milliseconds after the event
};

// Lenient, as every file reader: missing members read as 0 / "up"; "Delay" may
// be text or a number, and non-numeric text reads 0.
MacroEvent MacroEventFromJson(const Json::Value& event);
// "Delay" is written as decimal text.
Json::Value MacroEventToJson(const MacroEvent& event);
// Type known (1-5, 9, 10), button and delay within their ranges.
bool IsValidMacroEvent(const Json::Value& event);
// Delay low, delay high, type with bit 7 for "down", button.
std::array<std::uint8_t, 4> MacroDeviceRecord(const MacroEvent& event);

} // namespace kx
