// The mouse's onboard profile record: what the program sends (light setting,
// report rate, DPI stages, the caller's screen size and the selected sensor
// correction) and what it takes back from a record the mouse holds.
#pragma once

#include "device/protocol/mouse_defs.h"
#include "profile/default_light_names.h"
#include "profile/light_setting.h"
#include "profile/mouse_records.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kx::model {

inline constexpr std::uint8_t kMouseCustomModeFirst = 12; // modes 12.. are custom effects
inline constexpr std::uint8_t kMouseMusicMode = 11;

struct MouseRecordSource {
    LightSetting light;
    const std::vector<LightModeEntry>* modes = nullptr;
    std::size_t customEffects = 0; // modes 12 .. 12 + this - 1 are custom effects
    std::vector<DpiStage> stages;
    std::int32_t activeStage = 0;
    std::uint16_t reportRate = 0;
    std::vector<CorrectionEntry> corrections;
    std::uint16_t screenWidth = 0;
    std::uint16_t screenHeight = 0;
    std::uint8_t firstByte = 0;
    std::uint8_t flagByte = 1;
};

proto::mouse::Record BuildMouseRecord(const MouseRecordSource& source);

struct MouseRecordReading {
    LightSetting light;                      // the direction stays the current one
    std::optional<std::uint8_t> activeStage; // absent when the byte names no stage
};

// The record as the program takes it: the mode byte becomes the first mode
// index with that value (kept as read when none has it); brightness and
// speed bytes outside 0..4 keep the current values.
MouseRecordReading ReadMouseRecord(const proto::mouse::Record& record,
                                   const std::vector<LightModeEntry>& modes,
                                   const LightSetting& current);

} // namespace kx::model
