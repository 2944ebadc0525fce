// The fixed-size blocks the capture side hands to the main window, and the
// interface through which the window receives them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kx::audio {

inline constexpr int kSpectrumBins = 500;
inline constexpr int kScreenColourValues = 6; // mean r, g, b, then their deviations

using SpectrumBlock = std::array<int32_t, kSpectrumBins>;
using ScreenColourBlock = std::array<int32_t, kScreenColourValues>;

// What a copied block holds; the numbers are the ones the main window switches on.
enum class CopyDataKind : unsigned { Empty = 0, Spectrum = 1, ScreenColours = 2 };

// The receiver of spectra and screen colours; called on its own (the UI) thread.
class IAudioTarget {
public:
    virtual ~IAudioTarget() = default;
    virtual void OnCopyData(CopyDataKind kind, std::span<const int32_t> data) = 0;
};

} // namespace kx::audio
