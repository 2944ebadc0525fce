#include "device/model/base/preview_schedule.h"

#include <array>

namespace kx::model {
namespace {

using SpeedRow = std::array<int, 5>;

struct ModeRow {
    std::uint8_t mode;
    SpeedRow ticks;
};

constexpr SpeedRow kRegular = {10, 8, 5, 3, 1};
constexpr ModeRow kRows[] = {
    {16, {3, 3, 3, 3, 3}},
    {18, {3, 3, 3, 3, 3}},
    {lightmode::kMusicRhythm, {2, 2, 2, 2, 2}},
    {lightmode::kMusicColor, {1, 0, 0, 0, 0}},
};

} // namespace

int StepThreshold(std::uint8_t mode, std::uint8_t speed) {
    const std::size_t s = speed < kRegular.size() ? speed : 0;
    for (const ModeRow& row : kRows)
        if (row.mode == mode)
            return row.ticks[s];
    return kRegular[s];
}

} // namespace kx::model
