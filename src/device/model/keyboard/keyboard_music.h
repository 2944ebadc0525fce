// The keyboard's music light modes: mode 29 draws one of seven pictures from
// 25 band levels, mode 30 shows the screen's colour. Free of any window or
// device, so every picture can be checked from a known state.
#pragma once

#include "device/model/keyboard/keyboard_light_modes.h"
#include "profile/light_setting.h"

#include <array>
#include <cstdint>

namespace kx::model {

inline constexpr std::size_t kMusicBands = 25;
inline constexpr std::size_t kMusicColourValues = 6;
inline constexpr int kMusicSubModes = 7;
inline constexpr std::uint8_t kBeatRippleAt = 51;
inline constexpr std::uint32_t kBeatThreshold = 71;

struct KeyboardMusicState {
    std::array<std::int32_t, kMusicBands> levels{}; // the last delivery, cleared by a step
    std::array<std::int32_t, kMusicColourValues> colours{};
    std::uint32_t beatSum = 0;
    std::uint8_t q = 0;           // shared by sub-modes 0, 1, 5 and 6
    std::uint8_t stepCounter = 0; // sub-modes 0 and 4
    std::array<bool, kKeyColumns> columnFlags{};
};

// The silence of a level: 600 for 0, 0 for 2000; G answers 500 past 2003.
int MusicG(std::int64_t level);
int MusicU(std::int64_t level);

// Zeroes the levels and raises every column flag of sub-mode 4.
void ResetMusicInputs(KeyboardMusicState& m);
// Takes up to 25 levels (the rest read as 0). With `beatMode` (mode 29,
// sub-mode 2) the levels feed the beat instead; true when a beat is due.
bool TakeMusicLevels(KeyboardMusicState& m, const int* values, int count, bool beatMode);
// Takes up to 6 screen colour values (the rest read as 0).
void TakeMusicColours(KeyboardMusicState& m, const int* values, int count);

// One step of mode 29 in the sub-mode "AudioMode" names (others draw nothing).
void MusicRhythmStep(KeyboardMusicState& m, KeyboardLightState& st, Levels& levels,
                     const LightSetting& s, const AudioLightSetting& a, PreviewBuffer out);
// One step of mode 30: every entry the screen's mean colour at the brightness.
void MusicColorStep(const KeyboardMusicState& m, const LightSetting& s, PreviewBuffer out);

} // namespace kx::model
