// System option records kept in a profile: the keyboard's nine values of
// "SystemStages", the mouse's pointer options and report-rate stage, and the
// headset's audio options of "SystemSetStages".
#pragma once

#include <json/json.h>

#include <cstdint>

namespace kx {

struct KeyboardSystemSettings {
    std::uint16_t repeat = 0;
    std::uint16_t repeatDelay = 0;
    std::uint16_t key6Flag = 0;
    std::uint16_t pollingRate = 0;
    std::uint16_t pollingRate24G = 0;
    std::uint16_t wFlag = 0;
    std::uint16_t winFlag = 0;
    std::uint16_t sleep = 0;
    std::uint16_t closeApp = 0;
    bool operator==(const KeyboardSystemSettings&) const = default;
};

struct MouseSystemSettings {
    std::uint16_t doubleClickTime = 0;
    std::uint16_t mouseSpeed = 0;
    std::uint16_t pointerPrecision = 0;
    std::uint16_t scrollPage = 0;
    std::uint16_t wheelScrollLines = 0;
    std::uint16_t reportRateStage = 0; // "ReportStages"."StageActive"
    bool operator==(const MouseSystemSettings&) const = default;
};

struct HeadsetSystemSettings {
    std::int32_t magicEnable = 0;
    std::int32_t magicType = 0;
    std::int32_t eqType = 0;
    std::int32_t customEqSelectIndex = 0;
    std::int32_t micInSelect = 0;
    std::int32_t micInValue = 0;
    std::int32_t micMonitorSelect = 0;
    std::int32_t micMonitorValue = 0;
    bool operator==(const HeadsetSystemSettings&) const = default;
};

// Each pair reads from / writes to a device entry (the object "Device"[slot]).
KeyboardSystemSettings KeyboardSettingsFromEntry(const Json::Value& entry);
void KeyboardSettingsToEntry(const KeyboardSystemSettings& settings, Json::Value& entry);

MouseSystemSettings MouseSettingsFromEntry(const Json::Value& entry);
void MouseSettingsToEntry(const MouseSystemSettings& settings, Json::Value& entry);

HeadsetSystemSettings HeadsetSettingsFromEntry(const Json::Value& entry);
void HeadsetSettingsToEntry(const HeadsetSystemSettings& settings, Json::Value& entry);

} // namespace kx
