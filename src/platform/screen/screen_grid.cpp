/*
 * Picks the points of an edge to look at and reduces the pixels found there to six numbers, in
 * pure functions that need no lock and no call order.
 */
#include "platform/screen/screen_grid.h"

#include <algorithm>
#include <cmath>

namespace kx::audio {

std::vector<int> GridOffsets(int length) {
    std::vector<int> offsets;
    if (length <= 0)
        return offsets;
    const int margin = length / 10;
    const int step = std::max(1, length / 20); // below 20 pixels every pixel is a point
    // 1920 pixels give margin 192, step 96 and 16 points from 192 to 1632; the end, 1728, is
    // excluded.
    for (int at = margin; at < length - margin; at += step)
        offsets.push_back(at);
    return offsets;
}

ScreenColours ColourStatistics(std::span<const uint32_t> pixels) {
    ScreenColours out{};
    const auto count = static_cast<int64_t>(pixels.size());
    if (count == 0)
        return out;
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 16 - 8 * channel;
        int64_t sum = 0;
        for (uint32_t p : pixels)
            sum += (p >> shift) & 0xFF;
        // The deviations are taken from this truncated mean: channel values 0 and 255 give mean
        // 127, squares 16129 + 16384, and a deviation of 180.
        const int64_t mean = sum / count;
        double squares = 0;
        for (uint32_t p : pixels) {
            const double d = static_cast<double>(static_cast<int64_t>((p >> shift) & 0xFF) - mean);
            squares += d * d;
        }
        out[static_cast<size_t>(channel)] = static_cast<int32_t>(mean);
        out[static_cast<size_t>(channel) + 3] =
            count > 1 ? static_cast<int32_t>(std::sqrt(squares / static_cast<double>(count - 1)))
                      : 0;
    }
    return out;
}

} // namespace kx::audio
