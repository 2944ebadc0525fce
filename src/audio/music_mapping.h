// Turns each spectrum into band levels for the keyboard (25) and the mouse
// (10): per message the difference to the previous spectrum is added into
// every band once per known-device entry of the family, and the levels go to
// the devices on every third message.
#pragma once

#include "audio/audio_blocks.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kx::audio {

inline constexpr int kKeyboardBands = 25;
inline constexpr int kMouseBands = 10;
inline constexpr int kBandWidth = 20;   // spectrum entries per band
inline constexpr int kDeliverAfter = 2; // a family's counter above this delivers

// The block a device's music hook takes: its levels, then zeros.
using MusicLevelsBlock = std::array<int32_t, kSpectrumBins>;

class MusicMapping {
public:
    enum class Family { None, Keyboard, Mouse };
    struct Delivery {
        bool keyboard = false;
        bool mouse = false;
    };

    // The families of the known-device entries, in list order.
    explicit MusicMapping(std::vector<Family> entries);
    // The family a known-device entry type (1/9 keyboard, 2/6 mouse) belongs to.
    static Family FamilyOfType(int type);

    Delivery OnSpectrum(const SpectrumBlock& spectrum);

    const std::array<int32_t, kKeyboardBands>& KeyboardLevels() const { return m_keyboard; }
    const std::array<int32_t, kMouseBands>& MouseLevels() const { return m_mouse; }
    // The keyboard's 25 levels; the mouse's levels from band 1 on.
    MusicLevelsBlock KeyboardBlock() const;
    MusicLevelsBlock MouseBlock() const;

private:
    std::vector<Family> m_entries;
    SpectrumBlock m_previous{};
    std::array<int32_t, kKeyboardBands> m_keyboard{};
    std::array<int32_t, kMouseBands> m_mouse{};
    int m_keyboardCount = 0;
    int m_mouseCount = 0;
};

} // namespace kx::audio
