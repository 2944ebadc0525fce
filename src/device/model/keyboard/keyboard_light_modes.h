// The keyboard's light modes as preview steps on the colour buffer: one
// function per mode family, all driven by one state record, so that every
// step can be run from a known state without a window or a device.
#pragma once

#include "device/model/base/preview_effects.h"
#include "device/model/keyboard/keyboard_wave.h"

#include <array>
#include <cstdint>
#include <random>

namespace kx::model {

inline constexpr std::size_t kLightPositions = 170;
// Positions from here on are lamps beside the keys; the key modes skip them.
inline constexpr std::uint8_t kFirstLamp = 126;
using Levels = std::array<std::uint8_t, kLightPositions>;

// Four sets of 23 row masks, one per column of the column map (bit r = row r).
struct RippleSets {
    std::array<std::uint8_t, kKeyColumns> upLeft{};
    std::array<std::uint8_t, kKeyColumns> downLeft{};
    std::array<std::uint8_t, kKeyColumns> upRight{};
    std::array<std::uint8_t, kKeyColumns> downRight{};
    bool Empty() const;
};

// Every preview's random numbers start from the same seed.
inline constexpr std::uint_fast32_t kPreviewSeed = 0x4B58;

struct KeyboardLightState {
    std::uint8_t phase = 0; // the one phase byte, reset whenever a mode is applied
    std::array<std::uint8_t, kLightPositions> colorIndex{};
    std::array<std::uint8_t, kLightPositions> keyPhase{}; // modes 14 and 22
    std::array<bool, kLightPositions> pressed{};
    RippleSets ripples;
    Rgb breathColor;           // mode 3
    bool breathPicked = false; // the first breath takes its colour at once
    std::uint8_t front = 0;    // mode 12; mode 15 left front
    std::uint8_t front2 = 0;   // mode 15 right front
    std::uint8_t frontDir = 1; // mode 12
    std::minstd_rand random{kPreviewSeed};
};

// The ring (0..11) around position 51 a position belongs to; 255 for none.
inline constexpr std::uint8_t kNoRing = 255;
std::uint8_t RingOf(std::uint8_t position);
// The first cell of a position in the column map.
struct Cell {
    int column = -1;
    int row = -1;
};
Cell CellOf(std::uint8_t position);

// The pulse of mode 4: 0 to 255 in 25 entries, back to 0 by entry 88, then 0.
const std::array<std::uint8_t, 128>& PulseCurve();

// --- Preparations run when a mode is applied ----------------------------------------
// Resets the phase, levels, colour indexes, press states and ripples, then
// prepares `mode` (12, 14, 15 and 22 their own way, the others the common way).
void PrepareMode(std::uint8_t mode, KeyboardLightState& st, Levels& levels);
// Colour indexes 33, 66, 99 ... in 8-bit sums, 97 added instead while the sum is 160..222.
void CommonPreparation(KeyboardLightState& st);

// --- Ripples -----------------------------------------------------------------------
void StartRipple(RippleSets& r, std::uint8_t position);
// Lights every cell under a front: level 255, and a random colour index with multicolour.
void LightRippleCells(KeyboardLightState& st, Levels& levels, bool multicolor);
void MoveRipples(RippleSets& r);
void MoveRipplesAlongRow(RippleSets& r);

// --- Steps ------------------------------------------------------------------------------
// One preview step of a keyboard mode; false for a mode the keyboard does not
// step itself (the base effects 2, 20, 23, 26, 27, the music modes and the
// custom effect player).
bool RunKeyboardStep(std::uint8_t mode, KeyboardLightState& st, Levels& levels,
                     const LightSetting& s, PreviewBuffer out);

void BreathingStep(KeyboardLightState& st, const LightSetting& s, PreviewBuffer out); // 3
// A breath's colour in multicolour: one of the 104 breath colours of the wheel.
Rgb RandomBreathColor(std::minstd_rand& random);
void StaticStep(const LightSetting& s, PreviewBuffer out); // 18
// The key-press effect of the reactive modes 6, 7, 8 and 25; phase 1 press, 2 release.
void StartKeyPress(std::uint8_t mode, KeyboardLightState& st, Levels& levels, std::uint8_t position,
                   int phase);

} // namespace kx::model
