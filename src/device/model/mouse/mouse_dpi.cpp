#include "device/model/mouse/mouse_dpi.h"

#include "device/protocol/mouse_defs.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace kx::model {
namespace {

using namespace proto::mouse;

constexpr int kCoarseFrom = 48; // positions above it step coarser on that sensor
constexpr int kCoarseStep = 200;
constexpr long kCoarseTypedFrom = 5000;

std::uint16_t Word(const std::array<std::uint8_t, proto::kInfoSize>& info, std::size_t low) {
    return static_cast<std::uint16_t>(info[low] | info[low + 1] << 8);
}

} // namespace

SensorScale SensorScaleOf(const std::array<std::uint8_t, proto::kInfoSize>& info) {
    return {Word(info, kInfoSensorLow), info[kInfoDpiStep], Word(info, kInfoPositionsLow),
            Word(info, kInfoDpiBaseLow)};
}

int DpiOfPosition(const SensorScale& s, int p) {
    if (s.sensor == kSensorCoarseTop && p > kCoarseFrom)
        return s.base + kCoarseFrom * s.step + (p - kCoarseFrom) * kCoarseStep;
    return s.base + p * s.step;
}

int PositionOfDpi(const SensorScale& s, long t) {
    if (s.step == 0)
        return 0;
    t = std::max<long>(t, s.base);
    long p = 0;
    if (s.sensor == kSensorCoarseTop && t > kCoarseTypedFrom)
        p = (t - s.base - kCoarseTypedFrom) / kCoarseStep + kCoarseFrom;
    else
        p = (t - s.base) / s.step;
    // Before anything is read the scale has no top; afterwards nothing beyond it is sent.
    if (s.positions > 0)
        p = std::min<long>(p, s.positions);
    return static_cast<int>(std::max<long>(p, 0));
}

int PositionOfText(const SensorScale& s, std::string_view text) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range)
        value = std::numeric_limits<long>::max(); // beyond any sensor: its top
    else if (ec != std::errc() || end != text.data() + text.size())
        value = 0; // empty or not a number: below the base
    return PositionOfDpi(s, value);
}

} // namespace kx::model
