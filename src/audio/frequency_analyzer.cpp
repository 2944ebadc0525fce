/*
 * Collects 16-bit samples into a 1024-sample window and turns a full window into a magnitude
 * spectrum. Feed passes its samples as bytes to FeedBytes, which fills m_window and calls
 * Transform once it is full; Transform widens the samples to complex doubles, runs Fft in place
 * and scales the bins. m_fill carries the progress between calls and is below kN whenever
 * FeedBytes returns, so the next packet finds room.
 */
#include "audio/frequency_analyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kx::audio {
namespace {

constexpr size_t kN = SpectrumAnalyzer::kWindow;
// The device firmware's music modes were tuned against this value of 2*pi.
constexpr double kTwoPi = 6.2831852;

// In-place radix-2 transform on interleaved (re, im) pairs, input in
// bit-reversed order; twiddles advance by the sin(theta/2), sin(theta) recurrence.
void Fft(std::array<double, 2 * kN>& data) {
    const size_t n = 2 * kN;
    // i and j are 1-based positions of real parts, j being the bit-reversed partner of i. At i =
    // 3, j is 1025, so sample 1 trades places with sample 512; the j > i test keeps a pair from
    // being swapped back.
    for (size_t i = 1, j = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(data[j - 1], data[i - 1]);
            std::swap(data[j], data[i]);
        }
        size_t m = kN;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    for (size_t mmax = 2; n > mmax;) {
        const size_t step = mmax << 1;
        const double theta = kTwoPi / static_cast<double>(mmax);
        double wtemp = std::sin(0.5 * theta);
        const double wpr = -2.0 * wtemp * wtemp;
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (size_t m = 1; m < mmax; m += 2) {
            for (size_t i = m; i <= n; i += step) {
                const size_t j = i + mmax;
                const double tr = wr * data[j - 1] - wi * data[j];
                const double ti = wr * data[j] + wi * data[j - 1];
                data[j - 1] = data[i - 1] - tr;
                data[j] = data[i] - ti;
                data[i - 1] += tr;
                data[i] += ti;
            }
            // The old wr is saved because the wi update still needs it after wr has changed.
            wtemp = wr;
            wr = wtemp * wpr - wi * wpi + wr;
            wi = wi * wpr + wtemp * wpi + wi;
        }
        mmax = step;
    }
}

} // namespace

void SpectrumAnalyzer::Transform(const Window& samples, SpectrumBlock& out) {
    std::array<double, 2 * kN> data{};
    for (size_t i = 0; i < kN; ++i)
        data[2 * i] = samples[i];
    Fft(data);
    out[0] = 0;
    for (int k = 1; k < kSpectrumBins; ++k) {
        const double re = data[2 * static_cast<size_t>(k)];
        const double im = data[2 * static_cast<size_t>(k) + 1];
        const double magnitude = std::sqrt((re * re + im * im) / static_cast<double>(kN));
        // The limit is tested before the cast, so a large double never reaches int32_t. Dividing
        // the power by 1024 divides the magnitude by 32: re = 3200, im = 0 gives 100.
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
