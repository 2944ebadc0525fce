#include "device/model/mousepad/mousepad_light_effects.h"

#include "device/model/base/counter_step.h"
#include "device/model/base/preview_tables.h"
#include "device/model/keyboard/keyboard_wave.h"

#include <algorithm>

namespace kx::model {
namespace {

constexpr std::array<int, kLevelCount> kThresholds = {8, 6, 4, 2, 1};
constexpr std::uint8_t kLampSpacing = 7;
constexpr std::uint8_t kRingHueSpacing = 12;
constexpr std::uint8_t kLit = 255;

std::uint8_t Alpha(std::uint8_t brightness, std::uint8_t level) {
    return static_cast<std::uint8_t>(BrightnessAlpha(brightness) * level / 256);
}

// The ring turns on every second call of modes 6 and 7.
void TurnRing(PadEffectState& st, PatternRing& ring, LampLevels levels, std::size_t entries,
              bool up) {
    if (st.stepCounter > 1) {
        st.stepCounter = 0;
        LightLampsFromRing(ring, levels);
        RotateRingPart(ring, entries, up);
    }
    ++st.stepCounter;
}

// While the ring's entry lamp is lit the lamps keep their colours.
bool EntryLit(LampLevels levels, std::uint8_t direction) {
    if (levels.empty())
        return false;
    return (direction != 0 ? levels.front() : levels.back()) != 0;
}

Rgb NextRingColor(PadEffectState& st, const LightSetting& s) {
    if (!s.multicolor)
        return {s.red, s.green, s.blue};
    st.position = static_cast<std::uint8_t>(st.position + kRingHueSpacing);
    return WheelColor(st.position); // entries 192 and up repeat the circle's start
}

void Paint(PerKeyColor& c, Rgb rgb, std::uint8_t alpha) {
    c.red = rgb.red;
    c.green = rgb.green;
    c.blue = rgb.blue;
    c.alpha = alpha;
}

} // namespace

int PadStepThreshold(std::uint8_t speed) {
    return kThresholds[std::min<std::size_t>(speed, kLevelCount - 1)];
}

void RotateRingPart(PatternRing& ring, std::size_t n, bool up) {
    n = std::min(n, ring.size());
    if (n < 2)
        return;
    if (up)
        std::rotate(ring.begin(), ring.begin() + static_cast<long>(n - 1),
                    ring.begin() + static_cast<long>(n));
    else
        std::rotate(ring.begin(), ring.begin() + 1, ring.begin() + static_cast<long>(n));
}

void LightLampsFromRing(const PatternRing& ring, LampLevels levels) {
    const std::size_t n = std::min(levels.size(), ring.size());
    for (std::size_t i = 0; i < n; ++i)
        if (ring[i] != 0)
            levels[i] = kLit;
}

void PadWaveStep(PadEffectState& st, const LightSetting& s, PreviewBuffer out) {
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    if (s.multicolor) {
        st.position = Step(s.direction, kHueSteps, st.position);
        for (std::size_t i = 0; i < out.size(); ++i)
            Paint(out[i],
                  WheelColor(
                      static_cast<std::uint8_t>((st.position + 1 + kLampSpacing * i) % kHueSteps)),
                  b);
        return;
    }
    st.position = Step(s.direction, kWaveSteps, st.position);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t wave = WaveCurve()[(st.position + 1 + kLampSpacing * i) % kWaveSteps];
        Paint(out[i], {s.red, s.green, s.blue}, static_cast<std::uint8_t>(b * wave / 256));
    }
}

void PadRingStep(PadEffectState& st, PatternRing& ring, LampLevels levels, const LightSetting& s,
                 PreviewBuffer out) {
    st.position = Step(s.direction, kHueSteps, st.position);
    TurnRing(st, ring, levels, kPatternRingSize, s.direction != 0);
    const std::size_t n = std::min(out.size(), levels.size());
    for (std::size_t i = 0; i < n; ++i) {
        levels[i] = FadeLevel(levels[i], kPadRingMode);
        const Rgb rgb = NextRingColor(st, s);
        PerKeyColor& c = out[i];
        if (!(s.multicolor && EntryLit(levels.first(n), s.direction)))
            Paint(c, rgb, c.alpha);
        c.alpha = Alpha(s.brightness, levels[i]);
    }
}

void PadPairsStep(PadEffectState& st, PatternRing& ring, LampLevels levels, const LightSetting& s,
                  PreviewBuffer out) {
    st.position = Step(s.direction, kHueSteps, st.position);
    TurnRing(st, ring, levels, kPadPairRingEntries, s.direction == 0);
    const std::size_t lamps = std::min(out.size(), levels.size());
    for (std::size_t k = 0; k < kPadLampPairs.size() && k < lamps; ++k) {
        levels[k] = FadeLevel(levels[k], kPadPairsMode);
        const Rgb next = NextRingColor(st, s);
        const auto [first, second] = kPadLampPairs[k];
        // Lamps the device does not have are left out.
        const bool hasFirst = first < lamps, hasSecond = second < lamps;
        Rgb rgb = next;
        if (s.multicolor && EntryLit(levels.first(lamps), s.direction) && hasFirst)
            rgb = {out[first].red, out[first].green, out[first].blue};
        const std::uint8_t alpha = Alpha(s.brightness, levels[k]);
        if (hasFirst)
            Paint(out[first], rgb, alpha);
        if (hasSecond)
            Paint(out[second], rgb, alpha);
    }
}

} // namespace kx::model
