#include "device/model/base/preview_tables.h"

namespace kx::model {
namespace {

struct Anchor {
    int at;
    int value;
};

// The rising and the falling channel of each sixth of the circle, as measured
// every eighth entry; the entries between are interpolated.
constexpr Anchor kRise[] = {{0, 1}, {8, 26}, {16, 81}, {24, 164}, {32, 255}};
constexpr Anchor kFall[] = {{0, 248}, {8, 146}, {16, 69}, {24, 20}, {31, 0}};

template <std::size_t N> int Interpolate(const Anchor (&anchors)[N], int i) {
    for (std::size_t k = 0; k + 1 < N; ++k) {
        const Anchor a = anchors[k];
        const Anchor b = anchors[k + 1];
        if (i <= b.at) {
            const int span = b.at - a.at;
            const int scaled = a.value * span + (b.value - a.value) * (i - a.at);
            return (2 * scaled + span) / (2 * span); // rounded; scaled is never negative
        }
    }
    return anchors[N - 1].value;
}

constexpr int kHalf = 32; // entries per sixth of the circle

std::array<Rgb, kWheelSize> BuildWheel() {
    std::array<Rgb, kWheelSize> wheel{};
    for (int pos = 0; pos < static_cast<int>(kHueSteps); ++pos) {
        const int i = pos % kHalf;
        const auto rise = static_cast<std::uint8_t>(Interpolate(kRise, i));
        const auto fall = static_cast<std::uint8_t>(Interpolate(kFall, i));
        Rgb& c = wheel[static_cast<std::size_t>(pos)];
        switch (pos / kHalf) {
        case 0:
            c = {255, rise, 0};
            break;
        case 1:
            c = {fall, 255, 0};
            break;
        case 2:
            c = {0, 255, rise};
            break;
        case 3:
            c = {0, fall, 255};
            break;
        case 4:
            c = {rise, 0, 255};
            break;
        default:
            c = {255, 0, fall};
            break;
        }
    }
    for (std::size_t pos = kHueSteps; pos < kWheelSize; ++pos)
        wheel[pos] = wheel[pos - kHueSteps];
    return wheel;
}

constexpr std::array<std::uint8_t, kBreathSteps / 2> kBreathRise = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};

std::array<std::uint8_t, kBreathSteps> BuildBreath() {
    std::array<std::uint8_t, kBreathSteps> curve{};
    for (std::size_t i = 0; i < kBreathRise.size(); ++i) {
        curve[i] = kBreathRise[i];
        curve[kBreathSteps - 1 - i] = kBreathRise[i];
    }
    return curve;
}

} // namespace

const std::array<Rgb, kWheelSize>& HueWheel() {
    static const std::array<Rgb, kWheelSize> wheel = BuildWheel();
    return wheel;
}

const std::array<std::uint8_t, kBreathSteps>& BreathCurve() {
    static const std::array<std::uint8_t, kBreathSteps> curve = BuildBreath();
    return curve;
}

std::uint8_t BrightnessAlpha(std::uint8_t level) {
    return level < kLevelCount ? kBrightnessAlpha[level] : kBrightnessAlpha[0];
}

std::uint32_t FlashPeriodMs(std::uint8_t speed) {
    const std::uint8_t units =
        speed < kLevelCount ? kFlashPeriodUnits[speed] : kFlashPeriodUnits[0];
    return units * kFlashUnitMs;
}

Rgb PaletteColor(std::uint8_t index) {
    return index < kPaletteSize ? kPalette[index] : kPalette[0];
}

std::uint8_t BreathLevel(std::uint8_t position) {
    return position < kBreathSteps ? BreathCurve()[position] : 0;
}

} // namespace kx::model
