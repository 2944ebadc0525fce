// Where the screen colour sampler looks and what it makes of it: a centred
// grid with 10 % margins, one point per 1/20 of the width and height, and the
// mean and deviation of each channel over the points.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kx::audio {

// Mean red, green, blue, then the deviations of red, green, blue (0-255).
using ScreenColours = std::array<int32_t, 6>;

// Offsets (from the area's left or top edge) of the grid's columns or rows
// along an edge of `length` pixels; empty for a zero length.
std::vector<int> GridOffsets(int length);

// Means of red, green and blue (integer division), then their sample standard
// deviations (truncated); pixels are 0xRRGGBB. All zero for no pixels, and the
// deviations zero for one.
ScreenColours ColourStatistics(std::span<const uint32_t> pixels);

} // namespace kx::audio
