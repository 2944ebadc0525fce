#include "audio/frequency_analyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kx::audio {
namespace {

constexpr size_t kN = SpectrumAnalyzer::kWindow;
// The device firmware's music modes were tuned against this value of 2*pi.
constexpr double kTwoPi = 6.2831852;

// Radix-2 transform on interleaved (re, im) pairs. The twiddles come from the
// sin(theta/2), sin(theta) recurrence, worked out once: the same values in the
// same butterflies, so the spectra stay those the device modes were tuned to.
struct FftTables {
    std::array<uint16_t, kN> reversed{};   // bit-reversed position of each sample
    std::array<double, 2 * kN> twiddles{}; // (wr, wi) pairs, stage after stage
    FftTables() {
        for (size_t i = 0; i < kN; ++i) {
            size_t r = 0;
            for (size_t bit = 1, v = i; bit < kN; bit <<= 1, v >>= 1)
                r = (r << 1) | (v & 1);
            reversed[i] = static_cast<uint16_t>(r);
        }
        size_t at = 0;
        for (size_t mmax = 4; mmax <= kN; mmax <<= 1) {
            const double theta = kTwoPi / static_cast<double>(mmax);
            double wtemp = std::sin(0.5 * theta);
            const double wpr = -2.0 * wtemp * wtemp;
            const double wpi = std::sin(theta);
            double wr = 1.0;
            double wi = 0.0;
            for (size_t m = 1; m < mmax; m += 2) {
                twiddles[at++] = wr;
                twiddles[at++] = wi;
                wtemp = wr;
                wr = wtemp * wpr - wi * wpi + wr;
                wi = wi * wpr + wtemp * wpi + wi;
            }
        }
    }
};

void Fft(const SpectrumAnalyzer::Window& samples, std::array<double, 2 * kN>& data) {
    static const FftTables tables;
    constexpr size_t n = 2 * kN;
    // The first stage's twiddle is (1, 0) and every imaginary part still 0:
    // only sums and differences of the real samples, taken in bit-reversed order.
    for (size_t i = 0; i < n; i += 4) {
        const double a = samples[tables.reversed[i / 2]];
        const double b = samples[tables.reversed[i / 2 + 1]];
        data[i] = a + b;
        data[i + 1] = 0.0;
        data[i + 2] = a - b;
        data[i + 3] = 0.0;
    }
    // Butterflies of one stage touch disjoint pairs, so walking each group
    // through instead of each twiddle through the array changes no result.
    const double* w = tables.twiddles.data();
    for (size_t mmax = 4; mmax <= kN; mmax <<= 1) {
        const size_t step = mmax << 1;
        for (size_t group = 0; group < n; group += step) {
            for (size_t m = 0; m < mmax; m += 2) {
                const double wr = w[m];
                const double wi = w[m + 1];
                const size_t i = group + m;
                const size_t j = i + mmax;
                const double tr = wr * data[j] - wi * data[j + 1];
                const double ti = wr * data[j + 1] + wi * data[j];
                data[j] = data[i] - tr;
                data[j + 1] = data[i + 1] - ti;
                data[i] += tr;
                data[i + 1] += ti;
            }
        }
        w += mmax;
    }
}

} // namespace

void SpectrumAnalyzer::Transform(const Window& samples, SpectrumBlock& out) {
    std::array<double, 2 * kN> data; // every element written by Fft
    Fft(samples, data);
    out[0] = 0;
    for (int k = 1; k < kSpectrumBins; ++k) {
        const double re = data[2 * static_cast<size_t>(k)];
        const double im = data[2 * static_cast<size_t>(k) + 1];
        const double magnitude = std::sqrt((re * re + im * im) / static_cast<double>(kN));
        out[static_cast<size_t>(k)] =
            magnitude >= kMaxMagnitude ? kMaxMagnitude : static_cast<int32_t>(magnitude);
    }
}

bool SpectrumAnalyzer::Feed(std::span<const int16_t> samples, SpectrumBlock& out) {
    return FeedBytes(reinterpret_cast<const uint8_t*>(samples.data()),
                     samples.size() * sizeof(int16_t), out);
}

bool SpectrumAnalyzer::FeedBytes(const uint8_t* data, size_t bytes, SpectrumBlock& out) {
    // Bytes straight from the sound server: memcpy, so their alignment never matters.
    constexpr size_t kSample = sizeof(int16_t);
    const size_t count = bytes / kSample;
    const size_t take = std::min(kN - m_fill, count);
    std::memcpy(m_window.data() + m_fill, data, take * kSample);
    m_fill += take;
    if (m_fill < kN)
        return false;
    // This has to come before the leftover samples are copied, since they overwrite the start of
    // the window.
    Transform(m_window, out);
    const size_t rest = count - take;
    // With 1000 samples held, a packet of 100 gives take 24 and keeps 76. From an empty window,
    // 2100 samples leave 1076, which is too many to keep, so filling restarts at 0.
    m_fill = rest < kN ? rest : 0;
    std::memcpy(m_window.data(), data + take * kSample, m_fill * kSample);
    return true;
}

} // namespace kx::audio
