/*
 * Draws the headset's wave into a preview buffer and turns preview colours into lamp output
 * reports. HeadsetWaveStep stores the colour unscaled with brightness as alpha, LampLevelsOf
 * multiplies the two into a table indexed by lamp and channel, and LampReportsOf cuts that table
 * into reports slot by slot. Only the wave's position lasts between steps, in the state the caller
 * passes.
 */
#include "device/model/headset/headset_lamps.h"

#include "device/model/base/counter_step.h"
#include "device/model/base/preview_tables.h"
#include "device/model/keyboard/keyboard_wave.h"

#include <algorithm>

namespace kx::model {
namespace {

using namespace proto::hs;

constexpr std::uint8_t kHueSpacing = 16;
constexpr std::uint8_t kWaveSpacing = 10;
constexpr std::uint8_t kWaveStride = 3;

std::uint8_t Level(std::uint8_t component, std::uint8_t alpha) {
    // Multiplied as int, so nothing wraps at 8 bits, and capped before narrowing: 255 at alpha 255
    // gives 65025 / 256 = 254, sent as 247.
    return static_cast<std::uint8_t>(std::min<int>(component * alpha / 256, kLampLevelMax));
}

void Paint(PerKeyColor& c, Rgb rgb, std::uint8_t alpha) {
    c.red = rgb.red;
    c.green = rgb.green;
    c.blue = rgb.blue;
    c.alpha = alpha;
}

} // namespace

HeadsetLampLevels LampLevelsOf(std::span<const PerKeyColor> colors) {
    HeadsetLampLevels levels{};
    const std::size_t n = std::min<std::size_t>(colors.size(), kLamps);
    for (std::size_t i = 0; i < n; ++i) {
        const PerKeyColor& c = colors[i];
        levels[i] = {Level(c.red, c.alpha), Level(c.green, c.alpha), Level(c.blue, c.alpha)};
    }
    return levels;
}

std::vector<LampReport> LampReportsOf(const HeadsetLampLevels& levels) {
    std::vector<LampReport> reports;
    reports.reserve(kLampReportOrder.size());
    for (const LampReportSlot& slot : kLampReportOrder) {
        LampReport r{};
        r[0] = kLampReportId;
        r[kLampOffBank] = slot.bank;
        r[kLampOffRegister] = slot.reg;
        // Indexes the red, green, blue triple that LampLevelsOf fills, so both must keep the same
        // channel order.
        const auto channel = static_cast<std::size_t>(slot.channel);
        for (std::uint8_t i = 0; i < slot.lampCount; ++i)
            r[kLampOffLevels + i] = levels[slot.firstLamp + i][channel];
        reports.push_back(r);
    }
    return reports;
}

void HeadsetWaveStep(PadEffectState& st, const LightSetting& s, PreviewBuffer out) {
    const std::uint8_t b = BrightnessAlpha(s.brightness);
    if (s.multicolor) {
        // Moves before drawing; at position 0, lamps 0 and 1 take 1 and 17 before the modulo.
        st.position = Step(s.direction, kHueSteps, st.position);
        for (std::size_t i = 0; i < out.size(); ++i)
            Paint(out[i],
                  WheelColor(
                      static_cast<std::uint8_t>((st.position + 1 + kHueSpacing * i) % kHueSteps)),
                  b);
        return;
    }
    st.position = Step(s.direction, kWaveSteps, st.position, kWaveStride);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t wave = WaveCurve()[(st.position + kWaveSpacing * i) % kWaveSteps];
        // The wave dims alpha alone: brightness alpha 200 at wave value 128 gives 100.
        Paint(out[i], {s.red, s.green, s.blue}, static_cast<std::uint8_t>(b * wave / 256));
    }
}

} // namespace kx::model
