/*
 * Turns the change between successive spectra into smoothed band levels. OnSpectrum builds one
 * difference block, lets Settle fold it into the levels of each listed family, and reports which
 * families are due; KeyboardBlock and MouseBlock then copy the current levels out, padded with
 * zeros.
 */
#include "audio/music_mapping.h"

#include <algorithm>
#include <cstdlib>

namespace kx::audio {
namespace {

template <size_t N> void Settle(std::array<int32_t, N>& levels, const SpectrumBlock& d) {
    for (size_t b = 0; b < N; ++b) {
        // The old level joins the sum before the division, so it fades to a twentieth each time:
        // level 40 with twenty differences of 10 becomes (40 + 200) / 20 = 12.
        int64_t sum = levels[b];
        for (size_t i = b * kBandWidth; i < (b + 1) * kBandWidth; ++i)
            sum += d[i];
        levels[b] = static_cast<int32_t>(sum / kBandWidth);
    }
}

} // namespace

MusicMapping::MusicMapping(std::vector<Family> entries) : m_entries(std::move(entries)) {}

MusicMapping::Family MusicMapping::FamilyOfType(int type) {
    if (type == 1 || type == 9)
        return Family::Keyboard;
    if (type == 2 || type == 6)
        return Family::Mouse;
    return Family::None;
}

MusicMapping::Delivery MusicMapping::OnSpectrum(const SpectrumBlock& spectrum) {
    ++m_keyboardCount;
    ++m_mouseCount;
    SpectrumBlock d;
    for (size_t i = 0; i < d.size(); ++i) {
        // Magnitudes come in as 0..8192; anything else is kept in range so the sums cannot
        // overflow.
        const int64_t diff = std::llabs(int64_t{spectrum[i]} - m_previous[i]);
        d[i] = static_cast<int32_t>(std::min<int64_t>(diff, 1 << 20));
    }
    m_previous = spectrum;
    Delivery out;
    for (Family f : m_entries) {
        if (f == Family::Keyboard) {
            Settle(m_keyboard, d);
            // The counter reaches 3 on the third spectrum and is then reset. A second keyboard
            // entry in the same call settles the levels again but leaves the flag set.
            if (m_keyboardCount > kDeliverAfter) {
                out.keyboard = true;
                m_keyboardCount = 0;
            }
        } else if (f == Family::Mouse) {
            Settle(m_mouse, d);
            if (m_mouseCount > kDeliverAfter) {
                out.mouse = true;
                m_mouseCount = 0;
            }
        }
    }
    return out;
}

MusicLevelsBlock MusicMapping::KeyboardBlock() const {
    MusicLevelsBlock block{};
    std::copy(m_keyboard.begin(), m_keyboard.end(), block.begin());
    return block;
}

MusicLevelsBlock MusicMapping::MouseBlock() const {
    MusicLevelsBlock block{};
    // Band 0 is left out, so nine mouse levels start at index 0.
    std::copy(m_mouse.begin() + 1, m_mouse.end(), block.begin());
    return block;
}

} // namespace kx::audio
