// Turns captured 16-bit samples into a 500-bin magnitude spectrum: one
// 1024-point transform of the interleaved samples as they come.
#pragma once

#include "audio/audio_blocks.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kx::audio {

class SpectrumAnalyzer {
public:
    static constexpr size_t kWindow = 1024;
    static constexpr int32_t kMaxMagnitude = 8192;
    using Window = std::array<int16_t, kWindow>;

    // Adds one packet. Short packets accumulate until a window is full; at most
    // one spectrum comes out per packet. The part of a packet beyond a full
    // window is kept for the next one when it is shorter than a window (so
    // windows stay contiguous), else dropped. True when `out` was filled.
    bool Feed(std::span<const int16_t> samples, SpectrumBlock& out);
    // Same, from the raw bytes of a packet (a trailing odd byte is ignored).
    bool FeedBytes(const uint8_t* data, size_t bytes, SpectrumBlock& out);
    void Reset() { m_fill = 0; }
    size_t Pending() const { return m_fill; }

    // The transform itself: bin 0 is 0, bins 1..499 are
    // min(8192, trunc(sqrt(|X[k]|^2 / 1024))).
    static void Transform(const Window& samples, SpectrumBlock& out);

private:
    Window m_window{};
    size_t m_fill = 0;
};

} // namespace kx::audio
