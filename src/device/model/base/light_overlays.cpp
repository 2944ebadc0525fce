#include "device/model/base/light_overlays.h"

#include <algorithm>

namespace kx::model {
namespace {

enum : std::uint8_t { kBreath = 0, kStatic = 1, kFlash = 2, kSpectrum = 3, kOff = 4 };
constexpr std::uint8_t kOrder[] = {kBreath, kStatic, kSpectrum, kFlash, kOff};
constexpr std::array<std::uint8_t, 5> kSpectrumTicks = {8, 6, 4, 2, 1};
constexpr std::uint8_t kLastHue = 191;

std::uint8_t SpectrumTicks(std::uint8_t speed) {
    return speed < kSpectrumTicks.size() ? kSpectrumTicks[speed] : kSpectrumTicks[0];
}

Rgb Own(const LightSetting& e) {
    return {e.red, e.green, e.blue};
}

PerKeyColor Color(Rgb c, std::uint8_t alpha) {
    return {c.red, c.green, c.blue, alpha};
}

} // namespace

void RestartOverlays(LightOverlays& o, std::vector<LightSetting> list) {
    o.list = std::move(list);
    for (OverlayCounters& c : o.counters) {
        c.breath = 0;
        c.breathColor = 0;
    }
    const std::size_t n = std::min(o.list.size(), kOverlayEntries);
    for (std::size_t i = 0; i < n; ++i) {
        const LightSetting& e = o.list[i];
        OverlayCounters& c = o.counters[i];
        c.flashOn = false;
        c.lastChangeMs = 0;
        c.flashColor = 0;
        c.flashPeriodMs = FlashPeriodMs(e.speed);
        if (e.valid) {
            c.spectrum = 0;
            c.spectrumColor = 0;
            c.spectrumThreshold = SpectrumTicks(e.speed);
        }
    }
}

bool OverlaysAnimate(const LightOverlays& o) {
    const std::size_t n = std::min(o.list.size(), kOverlayEntries);
    for (std::size_t i = 0; i < n; ++i)
        if (o.list[i].mode == kBreath || o.list[i].mode == kFlash || o.list[i].mode == kSpectrum)
            return true;
    return false;
}

void ApplyOverlays(LightOverlays& o, std::uint64_t nowMs, PreviewBuffer out) {
    const std::size_t n = std::min({o.list.size(), out.size(), kOverlayEntries});
    for (std::uint8_t type : kOrder) {
        for (std::size_t i = 0; i < n; ++i) {
            const LightSetting& e = o.list[i];
            if (e.mode != type)
                continue;
            OverlayCounters& c = o.counters[i];
            const std::uint8_t b = BrightnessAlpha(e.brightness);
            switch (type) {
            case kBreath:
                if (!e.valid)
                    break;
                c.breath = static_cast<std::uint8_t>(c.breath + e.speed + 4);
                if (c.breath >= kBreathSteps) {
                    c.breath = 0;
                    // Past the wheel's end it stays on 191/192 rather than starting over.
                    c.breathColor = static_cast<std::uint8_t>(c.breathColor + 1);
                    if (c.breathColor > kHueSteps)
                        c.breathColor = kLastHue;
                }
                out[i] = Color(e.multicolor ? WheelColor(c.breathColor) : Own(e),
                               static_cast<std::uint8_t>(BreathLevel(c.breath) * b / 256));
                break;
            case kStatic:
                out[i] = Color(Own(e), b);
                break;
            case kFlash:
                if (nowMs - c.lastChangeMs >= c.flashPeriodMs) {
                    c.flashOn = !c.flashOn;
                    c.lastChangeMs = nowMs;
                    c.flashColor = static_cast<std::uint8_t>(c.flashColor + 14);
                    if (c.flashColor > kLastHue)
                        c.flashColor = 0;
                }
                out[i] = c.flashOn ? Color(e.multicolor ? WheelColor(c.flashColor) : Own(e), b)
                                   : PerKeyColor{};
                break;
            case kSpectrum:
                if (!e.valid)
                    break;
                if (++c.spectrum >= c.spectrumThreshold) {
                    c.spectrum = 0;
                    c.spectrumColor = static_cast<std::uint8_t>(c.spectrumColor + 1);
                    if (c.spectrumColor > kLastHue)
                        c.spectrumColor = 0;
                }
                out[i] = Color(WheelColor(c.spectrumColor), b);
                break;
            default:
                out[i] = PerKeyColor{};
                break;
            }
        }
    }
}

} // namespace kx::model
