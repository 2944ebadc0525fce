#include "device/model/base/preview_effects.h"

#include "device/model/base/counter_step.h"

#include <algorithm>

namespace kx::model {
namespace {

constexpr std::uint8_t kBreathLimit = 128;
constexpr std::uint8_t kSpectrumLimit = 192;
constexpr std::uint8_t kWheelAdvance = 16;
constexpr std::uint8_t kLastHueIndex = 192; // reads as entry 0 again
constexpr std::uint8_t kLastPaletteIndex = kPaletteSize - 1;
constexpr std::size_t kSkippedEntry = 170; // not part of a key colour table

void Fill(PreviewBuffer out, Rgb color, std::uint8_t alpha) {
    std::fill(out.begin(), out.end(), PerKeyColor{color.red, color.green, color.blue, alpha});
}

Rgb FixedColor(const LightSetting& s) {
    return {s.red, s.green, s.blue};
}

std::uint8_t BreathAlpha(std::uint8_t position, const LightSetting& s) {
    return static_cast<std::uint8_t>(BreathLevel(position) * BrightnessAlpha(s.brightness) / 256);
}

// Advances the flash clock; true when the phase flipped.
bool FlashTick(PreviewCounters& c, const LightSetting& s, std::uint64_t nowMs) {
    if (nowMs - c.lastBlinkMs < FlashPeriodMs(s.speed))
        return false;
    c.blinkOn = !c.blinkOn;
    c.lastBlinkMs = nowMs;
    return true;
}

} // namespace

void PreviewBreathing(PreviewCounters& c, const LightSetting& s, PreviewBuffer out) {
    c.position = Step(s.direction, kBreathLimit, c.position);
    if (c.position == 0) {
        c.colorIndex = static_cast<std::uint8_t>(c.colorIndex + kWheelAdvance);
        if (c.colorIndex > kLastHueIndex)
            c.colorIndex = 0;
    }
    Fill(out, s.multicolor ? WheelColor(c.colorIndex) : FixedColor(s), BreathAlpha(c.position, s));
}

void PreviewBreathingPalette(PreviewCounters& c, const LightSetting& s, PreviewBuffer out) {
    c.position = Step(s.direction, kBreathLimit, c.position);
    if (c.position == 0) {
        c.colorIndex = static_cast<std::uint8_t>(c.colorIndex + 1);
        if (c.colorIndex > kLastPaletteIndex)
            c.colorIndex = 0;
    }
    Fill(out, PaletteColor(c.colorIndex), BreathAlpha(c.position, s));
}

void PreviewStatic(const LightSetting& s, PreviewBuffer out) {
    Fill(out, FixedColor(s), BrightnessAlpha(s.brightness));
}

void PreviewSpectrum(PreviewCounters& c, const LightSetting& s, PreviewBuffer out) {
    c.position = Step(s.direction, kSpectrumLimit, c.position);
    Fill(out, WheelColor(c.position), BrightnessAlpha(s.brightness));
}

void PreviewFlash(PreviewCounters& c, const LightSetting& s, std::uint64_t nowMs,
                  PreviewBuffer out) {
    if (FlashTick(c, s, nowMs)) {
        c.position = static_cast<std::uint8_t>(c.position + kWheelAdvance);
        if (c.position >= kSpectrumLimit)
            c.position = 0;
    }
    if (!c.blinkOn)
        return PreviewOff(out);
    Fill(out, s.multicolor ? WheelColor(c.position) : FixedColor(s), BrightnessAlpha(s.brightness));
}

void PreviewFlashPalette(PreviewCounters& c, const LightSetting& s, std::uint64_t nowMs,
                         PreviewBuffer out) {
    if (FlashTick(c, s, nowMs)) {
        c.position = static_cast<std::uint8_t>(c.position + 1);
        if (c.position > kLastPaletteIndex)
            c.position = 0;
    }
    if (!c.blinkOn)
        return PreviewOff(out);
    Fill(out, PaletteColor(c.position), BrightnessAlpha(s.brightness));
}

void PreviewOff(PreviewBuffer out) {
    std::fill(out.begin(), out.end(), PerKeyColor{});
}

std::vector<std::uint8_t> BaseLiveFrame(std::span<const PerKeyColor> colors) {
    std::vector<std::uint8_t> frame(kLiveFrameBytes, 0);
    for (std::size_t i = 0; i < colors.size() && 3 * i + 2 < frame.size(); ++i) {
        if (i == kSkippedEntry)
            continue;
        const PerKeyColor& c = colors[i];
        frame[3 * i] = Scaled(c.red, c.alpha);
        frame[3 * i + 1] = Scaled(c.green, c.alpha);
        frame[3 * i + 2] = Scaled(c.blue, c.alpha);
    }
    return frame;
}

} // namespace kx::model
