// The headset's lamps: the levels its preview colours become, the twelve
// 17-byte output reports that carry them, and its own colour wave (mode 0),
// spaced wider than the pad's. Free of any window or device, for tests.
#pragma once

#include "device/model/mousepad/mousepad_light_effects.h"
#include "device/protocol/headset_defs.h"
#include "profile/light_setting.h"

#include <array>
#include <span>
#include <vector>

namespace kx::model {

// Red, green and blue level of each lamp.
using HeadsetLampLevels = std::array<std::array<std::uint8_t, 3>, proto::hs::kLamps>;

// Each component × alpha / 256, at most 247; entries beyond the 13 lamps are
// left out and missing ones stay dark.
HeadsetLampLevels LampLevelsOf(std::span<const PerKeyColor> colors);
// The reports of one push, in the order they are sent.
std::vector<proto::hs::LampReport> LampReportsOf(const HeadsetLampLevels& levels);

void HeadsetWaveStep(PadEffectState& st, const LightSetting& s, PreviewBuffer out);

} // namespace kx::model
