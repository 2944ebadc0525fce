// The preview effects every device shares: each fills the whole preview colour
// buffer with one colour and alpha from the light setting, advancing its own
// counters. Free of any window or device, so the edge cases can be tested.
#pragma once

#include "device/model/base/preview_tables.h"
#include "profile/light_setting.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kx::model {

struct PreviewCounters {
    std::uint8_t position = 0;
    std::uint8_t colorIndex = 0;
    bool blinkOn = false;
    std::uint64_t lastBlinkMs = 0;
};

using PreviewBuffer = std::span<PerKeyColor>;

void PreviewBreathing(PreviewCounters& c, const LightSetting& s, PreviewBuffer out);
void PreviewBreathingPalette(PreviewCounters& c, const LightSetting& s, PreviewBuffer out);
void PreviewStatic(const LightSetting& s, PreviewBuffer out);
void PreviewSpectrum(PreviewCounters& c, const LightSetting& s, PreviewBuffer out);
void PreviewFlash(PreviewCounters& c, const LightSetting& s, std::uint64_t nowMs,
                  PreviewBuffer out);
void PreviewFlashPalette(PreviewCounters& c, const LightSetting& s, std::uint64_t nowMs,
                         PreviewBuffer out);
void PreviewOff(PreviewBuffer out);

// A colour component as shown and sent: scaled by the alpha (high byte of the product).
constexpr std::uint8_t Scaled(std::uint8_t component, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((component * alpha) >> 8);
}

// The live frame of the base push: entry i at bytes 3i..3i+2, scaled by its
// alpha; entry 170 and whatever would not fit the frame are left out.
inline constexpr std::size_t kLiveFrameBytes = 512;
std::vector<std::uint8_t> BaseLiveFrame(std::span<const PerKeyColor> colors);

// The colour word a key button shows: red + blue * 256 + green * 65536.
constexpr std::uint32_t ButtonColorWord(const PerKeyColor& c) {
    return c.red + (std::uint32_t{c.blue} << 8) + (std::uint32_t{c.green} << 16);
}

} // namespace kx::model
