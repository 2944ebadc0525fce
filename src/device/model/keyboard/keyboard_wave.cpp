#include "device/model/keyboard/keyboard_wave.h"

#include "device/model/base/counter_step.h"

namespace kx::model {
namespace {

constexpr ColumnMap kColumns = {{
    {170, 120, 121, 122, 123, 124}, {170, 21, 42, 63, 84, 105},  {0, 22, 43, 64, 102, 106},
    {1, 23, 44, 65, 85, 16},        {2, 24, 45, 66, 86, 107},    {3, 25, 46, 67, 87, 126},
    {4, 26, 47, 68, 88, 127},       {170, 27, 48, 69, 89, 108},  {5, 28, 49, 70, 90, 128},
    {6, 29, 50, 71, 91, 129},       {7, 30, 51, 72, 92, 109},    {8, 31, 52, 73, 93, 125},
    {9, 32, 53, 74, 94, 110},       {10, 33, 54, 62, 100, 111},  {11, 34, 55, 75, 170, 130},
    {12, 101, 103, 79, 95, 112},    {13, 35, 56, 82, 80, 113},   {14, 36, 57, 83, 96, 114},
    {15, 37, 58, 120, 81, 115},     {17, 38, 59, 76, 97, 116},   {18, 39, 60, 77, 98, 104},
    {19, 40, 61, 78, 99, 117},      {20, 41, 16, 119, 118, 131},
}};

constexpr std::array<std::uint8_t, kWaveSteps / 2> kWaveRise = {
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};

constexpr std::uint8_t kWheelPeriod = 192;
constexpr std::uint8_t kWavePeriod = kWaveSteps;
constexpr int kColumnSpacing = 7;
constexpr std::uint8_t kFirstLampOnly = 126; // positions from here on are lamps, not keys

} // namespace

const ColumnMap& KeyColumns() {
    return kColumns;
}

const std::array<std::uint8_t, kWaveSteps>& WaveCurve() {
    static const std::array<std::uint8_t, kWaveSteps> curve = [] {
        std::array<std::uint8_t, kWaveSteps> c{};
        for (std::size_t i = 0; i < kWaveRise.size(); ++i) {
            c[i] = kWaveRise[i];
            c[kWaveSteps - 1 - i] = kWaveRise[i];
        }
        return c;
    }();
    return curve;
}

void WaveStep(std::uint8_t& phase, const LightSetting& s, PreviewBuffer out) {
    const bool multi = s.multicolor != 0;
    const std::uint8_t period = multi ? kWheelPeriod : kWavePeriod;
    phase = Step(s.direction, period, phase);
    const std::uint8_t alpha = BrightnessAlpha(s.brightness);
    for (std::size_t c = 0; c < kKeyColumns; ++c) {
        const int at = (phase + 1 + kColumnSpacing * static_cast<int>(c)) % period;
        PerKeyColor color{s.red, s.green, s.blue,
                          static_cast<std::uint8_t>(alpha * WaveCurve()[at % kWaveSteps] / 256)};
        if (multi) {
            const Rgb w = WheelColor(static_cast<std::uint8_t>(at));
            color = {w.red, w.green, w.blue, alpha};
        }
        for (std::uint8_t p : kColumns[c])
            if (p < kFirstLampOnly && p < out.size())
                out[p] = color;
    }
}

} // namespace kx::model
