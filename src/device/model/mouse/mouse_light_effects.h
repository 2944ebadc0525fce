// The mouse page's light effects over its 15 lights: the wave, the rotating
// pattern, the reactive fade, the four music visualisations and the trigger
// masks the music hook feeds. Free of any window or device, so each step can
// be tested; the device runs them under its preview lock.
#pragma once

#include "device/model/base/preview_effects.h"
#include "device/model/base/reactive_fade.h"
#include "profile/light_setting.h"

#include <array>
#include <cstdint>
#include <random>
#include <span>

namespace kx::model {

inline constexpr std::size_t kMouseLights = 15;
inline constexpr std::size_t kMouseBands = 9;
inline constexpr std::size_t kTriggerMasks = 4;

struct MouseMusic {
    std::array<int, kMouseBands> bands{};
    std::array<std::uint8_t, kTriggerMasks> masks{};
    std::array<int, kMouseBands> counters{};
    int counter = 0;
    std::uint8_t hue = 0; // the trigger mode's own hue
};

struct MouseEffectState {
    std::uint8_t wave = 0; // also the hue position of the music effects
    std::uint8_t bandPosition = 0;
    std::uint8_t bandCounter = 0;
    std::array<std::uint8_t, kMouseLights> hue{}; // reactive fade: each light's random hue
    MouseMusic music;
};

using LightLevels = std::span<std::uint8_t>;

// Counted ticks per step of a mode at a speed level; 0 runs on every pass.
int MouseStepThreshold(std::uint8_t mode, std::uint8_t speed);

void MouseWaveStep(MouseEffectState& st, const LightSetting& s, PreviewBuffer out);
// Modes 5 and 9: the ring lights columns as it turns; the lit ones fade.
void MousePatternStep(MouseEffectState& st, PatternRing& ring, LightLevels levels, std::uint8_t mode,
                      const LightSetting& s, PreviewBuffer out);
// A button press: every light at full level with a hue of its own.
void MouseReactivePress(MouseEffectState& st, LightLevels levels, std::minstd_rand& random);
void MouseReactiveStep(const MouseEffectState& st, LightLevels levels, const LightSetting& s,
                       PreviewBuffer out);
// Mode 11: the visualisation of the audio mode (0, 1, 3, 5; others change nothing).
void MouseMusicStep(MouseEffectState& st, LightLevels levels, const LightSetting& s,
                    const AudioLightSetting& audio, PreviewBuffer out);
// Takes the band values; in the trigger mode they also mark the masks.
void MouseMusicHook(MouseMusic& music, const int* values, int count, bool triggerMode);
void ResetMouseMusic(MouseMusic& music);

} // namespace kx::model
