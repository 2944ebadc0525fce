#include "device/model/base/reactive_fade.h"

#include <algorithm>

namespace kx::model {
namespace {

// The first threshold a level reaches chooses the step; the eighth column is
// "above 16", the others "at least".
constexpr std::array<std::uint8_t, 9> kThresholds = {144, 128, 112, 96, 80, 64, 32, 17, 1};

struct FadeRow {
    int mode;
    std::array<std::uint8_t, 9> steps;
};
constexpr FadeRow kRows[] = {
    {0, {40, 40, 30, 30, 30, 30, 15, 8, 1}},
    {11, {45, 40, 35, 30, 25, 20, 10, 5, 1}},
    {29, {40, 35, 30, 25, 20, 10, 5, 2, 1}},
};
constexpr std::array<std::uint8_t, 9> kOtherSteps = {40, 40, 30, 30, 30, 30, 10, 8, 1};

} // namespace

std::uint8_t FadeLevel(std::uint8_t level, int mode) {
    const std::array<std::uint8_t, 9>* steps = &kOtherSteps;
    for (const FadeRow& row : kRows)
        if (row.mode == mode)
            steps = &row.steps;
    for (std::size_t i = 0; i < kThresholds.size(); ++i)
        if (level >= kThresholds[i])
            return static_cast<std::uint8_t>(level - (*steps)[i]);
    return level;
}

void RotateRing(PatternRing& ring, std::uint8_t direction) {
    if (direction != 0)
        std::rotate(ring.rbegin(), ring.rbegin() + 1, ring.rend());
    else
        std::rotate(ring.begin(), ring.begin() + 1, ring.end());
}

} // namespace kx::model
