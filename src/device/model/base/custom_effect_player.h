// The player of a custom light effect: its steps play in a loop, each for its
// "Time" in milliseconds, and the current step's own mode byte chooses the
// animation (0 breathing, 1 static, 2 flash, 4 wave along the key positions,
// 5 wheel cycle) with the step's brightness, speed, direction, multicolour
// flag and colour. An effect without steps is dark.
#pragma once

#include "device/model/base/preview_effects.h"
#include "device/model/keyboard/keyboard_light_modes.h"

#include <cstdint>
#include <random>
#include <vector>

namespace kx::model {

struct CustomPlayerState {
    std::size_t step = 0;
    std::uint64_t stepStartMs = 0;
    bool started = false;
    int counter = 0;
    std::uint8_t phase = 0;
    std::uint8_t colorIndex = 0;
    bool blinkOn = false;
    std::uint64_t lastBlinkMs = 0;
    Rgb breathColor;           // breathing in multicolour
    bool breathPicked = false; // the first breath takes its colour at once
    std::minstd_rand random{kPreviewSeed};
};

// Starts the effect again from its first step.
void RestartPlayer(CustomPlayerState& st);
// One pass of the preview thread; returns the index of the step shown.
std::size_t PlayCustomEffect(CustomPlayerState& st, const std::vector<LightEffectStep>& steps,
                             std::uint64_t nowMs, PreviewBuffer out);

} // namespace kx::model
