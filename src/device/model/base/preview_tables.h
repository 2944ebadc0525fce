// The fixed tables the preview effects draw from: the hue wheel, the breathing
// curve, the alpha of each brightness level, the flash periods and the
// four-colour palette. Lookups take any index a device or file may hand over
// and answer the first entry's value when it is out of range.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kx::model {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// One hue circle in entries 0..191; entries 192..255 repeat 0..63, so every
// 8-bit index is a colour.
inline constexpr std::size_t kHueSteps = 192;
inline constexpr std::size_t kWheelSize = 256;
const std::array<Rgb, kWheelSize>& HueWheel();
inline Rgb WheelColor(std::uint8_t index) {
    return HueWheel()[index];
}

inline constexpr std::size_t kBreathSteps = 128;
const std::array<std::uint8_t, kBreathSteps>& BreathCurve();

inline constexpr std::size_t kLevelCount = 5; // brightness and speed levels 0..4
inline constexpr std::array<std::uint8_t, kLevelCount> kBrightnessAlpha = {0, 80, 135, 195, 255};
inline constexpr std::uint32_t kFlashUnitMs = 200;
inline constexpr std::array<std::uint8_t, kLevelCount> kFlashPeriodUnits = {8, 6, 4, 2, 1};

inline constexpr std::size_t kPaletteSize = 4;
inline constexpr std::array<Rgb, kPaletteSize> kPalette = {Rgb{0, 255, 180}, Rgb{0, 255, 0},
                                                           Rgb{255, 255, 255}, Rgb{255, 0, 0}};

// A level outside 0..4 counts as level 0.
std::uint8_t BrightnessAlpha(std::uint8_t level);
std::uint32_t FlashPeriodMs(std::uint8_t speed);
Rgb PaletteColor(std::uint8_t index);
std::uint8_t BreathLevel(std::uint8_t position);

} // namespace kx::model
