// The keyboard picture's columns (top to bottom, 170 = no key) and the colour
// wave that runs across them, the default light mode.
#pragma once

#include "device/model/base/preview_effects.h"

#include <array>
#include <cstdint>

namespace kx::model {

inline constexpr std::size_t kKeyColumns = 23;
inline constexpr std::size_t kKeyRows = 6;
inline constexpr std::uint8_t kNoPosition = 170;
using ColumnMap = std::array<std::array<std::uint8_t, kKeyRows>, kKeyColumns>;
const ColumnMap& KeyColumns();

inline constexpr std::size_t kWaveSteps = 96;
const std::array<std::uint8_t, kWaveSteps>& WaveCurve();

// One step of the wave: the phase advances (period 192 in multicolour, 96
// with the fixed colour) and column c takes the colour at phase + 1 + 7c.
void WaveStep(std::uint8_t& phase, const LightSetting& s, PreviewBuffer out);

} // namespace kx::model
