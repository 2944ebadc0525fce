/*
 * Checks the spectrum transform and the analyzer that feeds it. The transform is compared with a
 * directly computed DFT and with signals whose spectrum can be worked out by hand. The analyzer
 * tests then cut one known stream into packets of various sizes and require each result to equal
 * the transform of the matching window of that stream. Pending() shows how many samples wait for
 * the next packet.
 */
#include "audio/frequency_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace kx::audio {
namespace {

using Window = SpectrumAnalyzer::Window;

SpectrumBlock Spectrum(const Window& w) {
    SpectrumBlock out;
    // No magnitude is negative, so a bin the transform failed to write would stand out as -1.
    out.fill(-1);
    SpectrumAnalyzer::Transform(w, out);
    return out;
}

// The textbook definition, for comparison with the fast transform.
SpectrumBlock DirectDft(const Window& w) {
    // Starts at zero and the loop below begins at bin 1, so bin 0 stays 0 as it does in the fast
    // transform.
    SpectrumBlock out{};
    const double n = static_cast<double>(w.size());
    for (int k = 1; k < kSpectrumBins; ++k) {
        double re = 0, im = 0;
        for (size_t t = 0; t < w.size(); ++t) {
            const double a = 2 * M_PI * k * static_cast<double>(t) / n;
            re += w[t] * std::cos(a);
            im -= w[t] * std::sin(a);
        }
        // Dividing the power by n before the root scales the magnitude by 1/sqrt(n), which is 1/32
        // for 1024 samples. The result is rounded down and capped at 8192.
        out[static_cast<size_t>(k)] =
            static_cast<int32_t>(std::min(8192.0, std::floor(std::sqrt((re * re + im * im) / n))));
    }
    return out;
}

// Interleaved samples of a sine of `hz` at `rate` with `channels` equal channels.
std::vector<int16_t> Tone(double hz, double rate, int channels, size_t samples, double amplitude) {
    std::vector<int16_t> v(samples);
    for (size_t i = 0; i < samples; ++i) {
        // The integer division gives all channels of a frame the same time: with two channels,
        // samples 6 and 7 both belong to frame 3.
        const double frame = static_cast<double>(i / static_cast<size_t>(channels));
        v[i] =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * frame / rate)));
    }
    return v;
}

// The vector must hold at least a full window of samples after `from`; nothing here checks it.
Window WindowOf(const std::vector<int16_t>& v, size_t from = 0) {
    Window w{};
    std::copy_n(v.begin() + static_cast<ptrdiff_t>(from), w.size(), w.begin());
    return w;
}

// When several bins share the maximum, the lowest one is returned.
int PeakBin(const SpectrumBlock& s) {
    return static_cast<int>(std::max_element(s.begin(), s.end()) - s.begin());
}

TEST(SpectrumTransform, MatchesTheDirectTransformWithinOne) {
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::vector<std::pair<const char*, int>> cases = {
        {"quiet noise", 200}, {"loud noise", 30000}, {"mid noise", 4000}};
    for (const auto& [name, amplitude] : cases) {
        std::uniform_int_distribution<int> sample(-amplitude, amplitude);
        Window w;
        for (auto& s : w)
            s = static_cast<int16_t>(sample(random));
        const SpectrumBlock fast = Spectrum(w);
        const SpectrumBlock direct = DirectDft(w);
        EXPECT_EQ(fast[0], 0) << name;
        // Both sides round down, so a tiny numeric difference around a whole number can move a bin
        // by one.
        for (int k = 1; k < kSpectrumBins; ++k)
            ASSERT_NEAR(fast[static_cast<size_t>(k)], direct[static_cast<size_t>(k)], 1)
                << name << " bin " << k;
    }
}

TEST(SpectrumTransform, ReferenceSignals) {
    Window impulse{};
    impulse[0] = 32000; // flat spectrum: 32000 / sqrt(1024)
    const SpectrumBlock flat = Spectrum(impulse);
    EXPECT_EQ(flat[0], 0);
    for (int k = 1; k < kSpectrumBins; ++k)
        ASSERT_EQ(flat[static_cast<size_t>(k)], 1000) << "bin " << k;

    Window cosine{};
    for (size_t t = 0; t < cosine.size(); ++t)
        cosine[t] = static_cast<int16_t>(std::lround(100 * std::cos(2 * M_PI * 10 * t / 1024.0)));
    const SpectrumBlock centred = Spectrum(cosine);
    // A cosine of amplitude 100 sums to 100 x 512 = 51200 in its own bin, and 51200 / 32 = 1600.
    EXPECT_NEAR(centred[10], 1600, 1);
    for (int k = 1; k < kSpectrumBins; ++k) {
        if (k != 10) {
            EXPECT_LE(centred[static_cast<size_t>(k)], 2) << "bin " << k; // rounding noise
        }
    }

    // Stereo interleaving doubles the apparent rate: 1 kHz lands near bin 10.7.
    const SpectrumBlock stereo = Spectrum(WindowOf(Tone(1000, 48000, 2, 1024, 100)));
    EXPECT_EQ(PeakBin(stereo), 11);
}

TEST(SpectrumTransform, MagnitudesAreCappedAndBinZeroIsZero) {
    Window square{};
    // The sign flips every 32 samples, a period of 64, so the fundamental is at bin 1024 / 64 =
    // 16. Its magnitude would be far above the cap.
    for (size_t t = 0; t < square.size(); ++t)
        square[t] = (t / 32) % 2 ? 32767 : -32768;
    const SpectrumBlock s = Spectrum(square);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[16], SpectrumAnalyzer::kMaxMagnitude);
    for (int32_t m : s) {
        EXPECT_GE(m, 0);
        EXPECT_LE(m, SpectrumAnalyzer::kMaxMagnitude);
    }
}

TEST(SpectrumAnalyzer, ShortPacketsAccumulateIntoContiguousWindows) {
    // 10 ms of 48 kHz stereo is 960 samples, less than one window.
    const std::vector<int16_t> stream = Tone(1500, 48000, 2, 960 * 4, 9000);
    SpectrumAnalyzer analyzer;
    SpectrumBlock out;
    auto packet = [&](size_t i) {
        // Exactly sized copies, so a read past a packet shows under the sanitizer.
        return std::vector<int16_t>(stream.begin() + static_cast<ptrdiff_t>(i * 960),
                                    stream.begin() + static_cast<ptrdiff_t>((i + 1) * 960));
    };
    EXPECT_FALSE(analyzer.Feed(packet(0), out));
    EXPECT_EQ(analyzer.Pending(), 960u);
    // 960 + 960 = 1920 samples are on hand; one window of 1024 is used and 896 remain.
    ASSERT_TRUE(analyzer.Feed(packet(1), out));
    EXPECT_EQ(out, Spectrum(WindowOf(stream, 0)));
    EXPECT_EQ(analyzer.Pending(), 896u); // the rest of the second packet waits
    ASSERT_TRUE(analyzer.Feed(packet(2), out));
    // The second window starts exactly where the first ended, so no sample is lost or used twice.
    // Now 896 + 960 - 1024 = 832 remain.
    EXPECT_EQ(out, Spectrum(WindowOf(stream, 1024)));
    EXPECT_EQ(analyzer.Pending(), 832u);
}

TEST(SpectrumAnalyzer, OneSpectrumPerPacketWhateverItsSize) {
    const std::vector<int16_t> stream = Tone(700, 44100, 2, 4000, 5000);
    struct Case {
        size_t packet;
        size_t pendingAfter;
    } cases[] = {
        {1024, 0},   // exactly a window
        {1500, 476}, // the rest is kept
        {3000, 0},   // the rest is a window or more: dropped, as the device expects one per packet
    };
    for (const Case& c : cases) {
        // A new analyzer for each case keeps the remainder of one packet out of the next.
        SpectrumAnalyzer analyzer;
        SpectrumBlock out;
        const std::vector<int16_t> packet(stream.begin(),
                                          stream.begin() + static_cast<ptrdiff_t>(c.packet));
        ASSERT_TRUE(analyzer.Feed(packet, out)) << c.packet;
        EXPECT_EQ(out, Spectrum(WindowOf(stream))) << c.packet;
        EXPECT_EQ(analyzer.Pending(), c.pendingAfter) << c.packet;
    }
}

TEST(SpectrumAnalyzer, RawBytesIgnoreATrailingHalfSample) {
    const std::vector<int16_t> stream = Tone(440, 48000, 1, 1024, 3000);
    // One byte in front to shift the samples off alignment, 2048 bytes of sound, and one stray
    // byte at the end.
    std::vector<uint8_t> bytes(1024 * 2 + 1 + 1);
    std::memcpy(bytes.data() + 1, stream.data(), 1024 * 2); // misaligned on purpose
    bytes.back() = 0x7F;
    SpectrumAnalyzer analyzer;
    SpectrumBlock out;
    // The length is 2049, so the stray byte is inside the range handed over and must be dropped
    // rather than kept for the next call.
    ASSERT_TRUE(analyzer.FeedBytes(bytes.data() + 1, 1024 * 2 + 1, out));
    EXPECT_EQ(out, Spectrum(WindowOf(stream)));
    EXPECT_EQ(analyzer.Pending(), 0u);
    // A single byte holds no whole sample, so nothing is added to the pending ones.
    EXPECT_FALSE(analyzer.FeedBytes(bytes.data(), 1, out));
    EXPECT_EQ(analyzer.Pending(), 0u);
}

} // namespace
} // namespace kx::audio
