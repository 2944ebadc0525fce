// The pad's own preview steps over its lamps: the colour wave (mode 0), the
// running ring (mode 6) and the running pairs (mode 7), plus the ring
// rotation and the lighting of lamps from the pattern ring they use. Free of
// any window or device so each step can be tested; the device runs them
// under its preview lock. The headset runs the same steps over fewer lamps.
#pragma once

#include "device/model/base/preview_effects.h"
#include "device/model/base/reactive_fade.h"
#include "profile/light_setting.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>

namespace kx::model {

using LampLevels = std::span<std::uint8_t>;

inline constexpr std::uint8_t kPadWaveMode = 0;
inline constexpr std::uint8_t kPadRingMode = 6;
inline constexpr std::uint8_t kPadPairsMode = 7;
inline constexpr std::size_t kPadPairRingEntries = 8;
// Lamp 0 belongs to no pair.
inline constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 7> kPadLampPairs = {
    {{1, 14}, {2, 13}, {3, 12}, {4, 11}, {5, 10}, {6, 9}, {7, 8}}};

struct PadEffectState {
    std::uint8_t position = 0;    // the preview position
    std::uint8_t stepCounter = 0; // calls of modes 6 and 7
};

// Counted ticks per step at a speed level; a level above 4 counts as 4.
int PadStepThreshold(std::uint8_t speed);

// The first n entries (n cut to the ring) move one place: up takes entry
// n - 1 to place 0, down takes entry 0 to place n - 1; the rest stay.
void RotateRingPart(PatternRing& ring, std::size_t n, bool up);
// Every lamp whose ring entry is set is lit at full level.
void LightLampsFromRing(const PatternRing& ring, LampLevels levels);

void PadWaveStep(PadEffectState& st, const LightSetting& s, PreviewBuffer out);
void PadRingStep(PadEffectState& st, PatternRing& ring, LampLevels levels, const LightSetting& s,
                 PreviewBuffer out);
// Lamp 0 is left as it is.
void PadPairsStep(PadEffectState& st, PatternRing& ring, LampLevels levels, const LightSetting& s,
                  PreviewBuffer out);

} // namespace kx::model
