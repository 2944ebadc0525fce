// How often the keyboard's preview thread runs a mode's step: after how many
// counter ticks, by mode and speed.
#pragma once

#include <cstdint>

namespace kx::model {

namespace lightmode {
inline constexpr std::uint8_t kWave = 1;
inline constexpr std::uint8_t kReactive = 7;
inline constexpr std::uint8_t kStatic = 18;
inline constexpr std::uint8_t kCustomColors = 19;
inline constexpr std::uint8_t kOff = 20;
inline constexpr std::uint8_t kMusicRhythm = 29;
inline constexpr std::uint8_t kMusicColor = 30;
} // namespace lightmode

// Counter ticks before the next step; 0 means every pass. A speed outside
// 0..4 counts as speed 0.
int StepThreshold(std::uint8_t mode, std::uint8_t speed);

} // namespace kx::model
