// The per-lamp overlays of the profile's "LightList": after every preview
// pass element i overrides colour buffer entry i by its type (0 breathing,
// 1 static, 2 flash, 3 spectrum, 4 off), whatever the mode step wrote there.
#pragma once

#include "device/model/base/preview_effects.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kx::model {

inline constexpr std::size_t kOverlayEntries = 170;

struct OverlayCounters {
    std::uint8_t breath = 0;
    std::uint8_t breathColor = 0;
    bool flashOn = false;
    std::uint8_t flashColor = 0;
    std::uint64_t lastChangeMs = 0;
    std::uint32_t flashPeriodMs = 0;
    std::uint8_t spectrum = 0;
    std::uint8_t spectrumColor = 0;
    std::uint8_t spectrumThreshold = 0;
};

struct LightOverlays {
    std::vector<LightSetting> list; // element i belongs to buffer entry i
    std::array<OverlayCounters, kOverlayEntries> counters{};
};

// Takes a freshly read list and restarts every counter.
void RestartOverlays(LightOverlays& o, std::vector<LightSetting> list);
// True when an entry changes from pass to pass (breathing, flash, spectrum).
bool OverlaysAnimate(const LightOverlays& o);
// One pass over the buffer, in the order 0, 1, 3, 2, 4 of the types.
void ApplyOverlays(LightOverlays& o, std::uint64_t nowMs, PreviewBuffer out);

} // namespace kx::model
