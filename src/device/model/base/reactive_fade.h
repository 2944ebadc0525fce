// Reactive key levels: the fade step that lowers a lit key's level once per
// preview step, and the 23-entry pattern ring the wave effects rotate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kx::model {

// The level after one fade step in a light mode; 0 stays 0.
std::uint8_t FadeLevel(std::uint8_t level, int mode);

inline constexpr std::size_t kPatternRingSize = 23;
using PatternRing = std::array<std::uint8_t, kPatternRingSize>;

// Non-zero direction moves every entry one place up (the last to place 0);
// zero moves every entry one place down (entry 0 to the last place).
void RotateRing(PatternRing& ring, std::uint8_t direction);

} // namespace kx::model
