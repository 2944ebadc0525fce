/*
 * Converts a macro event between its JSON form, the MacroEvent struct and the device record.
 * Reading accepts whatever it is given and fills in defaults, so a caller that must refuse bad
 * input asks IsValidMacroEvent first. Both share the same parsing, which keeps their view of a
 * number alike.
 */
#include "macro/macro_event.h"

#include "profile/json_helpers.h"

#include <cstdlib>
#include <string>

namespace kx {
namespace {

constexpr int kKnownTypes[] = {1, 2, 3, 4, 5, 9, 10};

// The ordinary decimal conversion: leading digits, else 0.
int DelayOf(const Json::Value& value) {
    // Numbers skip the text route; text such as "120ms" gives 120.
    if (value.isIntegral())
        return static_cast<int>(json::ToInt(value));
    const std::string text = json::ToString(value);
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

MacroEvent MacroEventFromJson(const Json::Value& event) {
    MacroEvent e;
    e.type = static_cast<int>(json::IntMember(event, "Type"));
    e.button = static_cast<int>(json::IntMember(event, "Button"));
    e.down = json::ToString(json::Member(event, "Action")) == "down";
    e.delay = DelayOf(json::Member(event, "Delay"));
    return e;
}

Json::Value MacroEventToJson(const MacroEvent& event) {
    Json::Value v(Json::objectValue);
    v["Type"] = event.type;
    v["Button"] = event.button;
    v["Action"] = event.down ? "down" : "up";
    v["Delay"] = std::to_string(event.delay);
    return v;
}

bool IsValidMacroEvent(const Json::Value& event) {
    if (!event.isObject())
        return false;
    const MacroEvent e = MacroEventFromJson(event);
    bool known = false;
    for (int t : kKnownTypes)
        known = known || e.type == t;
    // Read from the JSON again, because parsing turns any text other than "down" into "up" and
    // would hide a wrong one.
    const std::string action = json::ToString(json::Member(event, "Action"));
    return known && e.button >= 0 && e.button <= 255 && e.delay >= 0 && e.delay <= kMaxMacroDelay &&
           (action == "down" || action == "up");
}

// A key press of type 10, button 4 and delay 300 (0x012C) becomes 2C 01 8A 04. The record has room
// for 16 bits of delay.
std::array<std::uint8_t, 4> MacroDeviceRecord(const MacroEvent& event) {
    return {static_cast<std::uint8_t>(event.delay & 0xFF),
            static_cast<std::uint8_t>((event.delay >> 8) & 0xFF),
            static_cast<std::uint8_t>((event.type & 0x7F) | (event.down ? 0x80 : 0)),
            static_cast<std::uint8_t>(event.button)};
}

} // namespace kx
