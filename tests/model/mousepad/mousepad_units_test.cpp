// The pad's pure pieces: its 21-byte record both ways, the ring rotation and
// the first steps of its own preview modes.
#include "device/model/base/preview_tables.h"
#include "device/model/keyboard/keyboard_wave.h"
#include "device/model/mousepad/mousepad_light_effects.h"
#include "device/model/mousepad/mousepad_record.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kx::model {
namespace {

using namespace proto::pad;

// Mode values that differ from their indexes, so a missed mapping shows.
const std::vector<LightModeEntry> kModes = {
    {"a", true, 0x10}, {"b", true, 0x20}, {"c", true, 0x30}, {"d", false, 0x20}};

std::array<std::uint8_t, proto::pad::kRecordRead> Slot(std::uint8_t mode, std::uint8_t speedByte) {
    std::array<std::uint8_t, proto::pad::kRecordRead> s{};
    std::iota(s.begin(), s.end(), std::uint8_t{0x40});
    s[rec::kMode] = mode;
    s[rec::kSpeed] = speedByte;
    return s;
}

struct RecordCase {
    const char* what;
    std::uint8_t deviceMode;
    std::uint8_t speedByte;
    std::uint8_t keptMode; // in the program's form
    bool raw;
    std::uint8_t keptSpeed;
};

TEST(PadRecord, ReadsAndWritesEveryField) {
    const RecordCase cases[] = {
        {"a mode value becomes its index", 0x30, 3, 2, false, 1},
        {"the first index with the value wins", 0x20, 0, 1, false, 4},
        {"an unknown value stays as read", 0x02, 4, 0x02, true, 0},
        {"a speed byte above 4 goes back unchanged", 0x10, 200, 0, false, 60},
    };
    for (const RecordCase& c : cases) {
        const auto slot = Slot(c.deviceMode, c.speedByte);
        const PadRecord r = PadRecordFromDevice(slot, 3, kModes);
        EXPECT_EQ(r.bytes[rec::kIndex], 3) << c.what;
        EXPECT_EQ(r.bytes[rec::kMode], c.keptMode) << c.what;
        EXPECT_EQ(r.modeRaw, c.raw) << c.what;
        EXPECT_EQ(r.bytes[rec::kSpeed], c.keptSpeed) << c.what;
        for (std::size_t i : {rec::kBrightness, rec::kDirection, rec::kMulticolor, rec::kRed,
                              rec::kGreen, rec::kBlue, std::size_t{9}, std::size_t{20}})
            EXPECT_EQ(r.bytes[i], slot[i]) << c.what << " byte " << i;
        // Written back, the record is what the device held (its profile in byte 0).
        const Record back = PadRecordToDevice(r, kModes);
        auto expected = slot;
        expected[rec::kIndex] = 3;
        EXPECT_TRUE(std::equal(back.begin(), back.end(), expected.begin())) << c.what;
    }
}

TEST(PadRecord, TheLightSettingFillsItsBytesAndLeavesTheRest) {
    PadRecord r = PadRecordFromDevice(Slot(0x02, 1), 1, kModes);
    ASSERT_TRUE(r.modeRaw);
    LightSetting light;
    light.mode = 2;
    light.brightness = 3;
    light.speed = 1;
    light.direction = 9; // the device's own direction is kept
    light.multicolor = 1;
    light.red = 11;
    light.green = 22;
    light.blue = 33;
    TakeLightIntoRecord(r, light);
    const Record out = PadRecordToDevice(r, kModes);
    const std::uint8_t expected[] = {1, 0x30, 3, 3, 0x44, 1, 11, 22, 33, 0x49};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(out[i], expected[i]) << "byte " << i;
    // Twice in a row, the same value both times.
    EXPECT_EQ(PadRecordToDevice(r, kModes), out);
    // A mode index beyond a short list is sent as it stands, not looked up.
    light.mode = 7;
    TakeLightIntoRecord(r, light);
    EXPECT_EQ(PadRecordToDevice(r, kModes)[rec::kMode], 7);
}

TEST(PadEffects, StepThresholdsClampTheSpeed) {
    const int expected[] = {8, 6, 4, 2, 1, 1, 1};
    const std::uint8_t speeds[] = {0, 1, 2, 3, 4, 5, 255};
    for (std::size_t i = 0; i < std::size(speeds); ++i)
        EXPECT_EQ(PadStepThreshold(speeds[i]), expected[i]) << int(speeds[i]);
}

TEST(PadEffects, RingPartRotatesOnlyItsEntries) {
    struct Case {
        std::size_t n;
        bool up;
        std::array<std::uint8_t, 5> first;
    };
    const Case cases[] = {
        {3, true, {3, 1, 2, 4, 5}},  {3, false, {2, 3, 1, 4, 5}},  {1, true, {1, 2, 3, 4, 5}},
        {0, false, {1, 2, 3, 4, 5}}, {99, true, {23, 1, 2, 3, 4}}, {99, false, {2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        PatternRing ring;
        std::iota(ring.begin(), ring.end(), std::uint8_t{1});
        RotateRingPart(ring, c.n, c.up);
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(ring[i], c.first[i]) << "n " << c.n << " up " << c.up << " entry " << i;
        if (c.n < 23) {
            EXPECT_EQ(ring[22], 23) << "entries from n on are untouched";
        }
    }
}

LightSetting Light(std::uint8_t multicolor, std::uint8_t direction) {
    LightSetting s;
    s.brightness = 3;
    s.direction = direction;
    s.multicolor = multicolor;
    s.red = 200;
    s.green = 100;
    s.blue = 50;
    return s;
}

TEST(PadEffects, WaveMovesSevenEntriesPerLamp) {
    std::vector<PerKeyColor> out(15);
    const std::uint8_t b = BrightnessAlpha(3);
    PadEffectState st;
    PadWaveStep(st, Light(1, 1), out);
    ASSERT_EQ(st.position, 1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Rgb c = WheelColor(static_cast<std::uint8_t>((2 + 7 * i) % 192));
        EXPECT_EQ(out[i], (PerKeyColor{c.red, c.green, c.blue, b})) << i;
    }
    st = {};
    PadWaveStep(st, Light(0, 0), out); // backwards from 0: the fixed-colour wave's last entry
    ASSERT_EQ(st.position, 95);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto alpha = static_cast<std::uint8_t>(b * WaveCurve()[(96 + 7 * i) % 96] / 256);
        EXPECT_EQ(out[i], (PerKeyColor{200, 100, 50, alpha})) << i;
    }
}

TEST(PadEffects, RingTurnsOnEverySecondCallAndLightsFromIt) {
    std::vector<PerKeyColor> out(15);
    std::array<std::uint8_t, 15> levels{};
    PatternRing ring{};
    ring[0] = 1;
    PadEffectState st;
    const LightSetting s = Light(0, 1);
    PadRingStep(st, ring, levels, s, out);
    PadRingStep(st, ring, levels, s, out);
    EXPECT_EQ(ring[0], 1) << "the ring has not moved in the first two calls";
    EXPECT_EQ(levels[0], 0);
    PadRingStep(st, ring, levels, s, out);
    EXPECT_EQ(ring[1], 1) << "third call: upward with a non-zero direction";
    EXPECT_EQ(st.stepCounter, 1);
    EXPECT_EQ(levels[0], FadeLevel(255, kPadRingMode)) << "lit, then faded once";
    EXPECT_EQ(out[0],
              (PerKeyColor{200, 100, 50,
                           static_cast<std::uint8_t>(BrightnessAlpha(3) * levels[0] / 256)}));
    for (std::size_t i = 1; i < out.size(); ++i)
        EXPECT_EQ(out[i].alpha, 0) << i;
    PadRingStep(st, ring, levels, s, out);
    PadRingStep(st, ring, levels, s, out);
    EXPECT_EQ(levels[1], FadeLevel(255, kPadRingMode)) << "the next lamp lights as the ring moves";
}

TEST(PadEffects, PairsShareAColourAndLeaveLampZero) {
    std::vector<PerKeyColor> out(15, PerKeyColor{1, 2, 3, 4});
    std::array<std::uint8_t, 15> levels{};
    PatternRing ring{};
    ring[0] = 1;
    PadEffectState st;
    for (int call = 0; call < 12; ++call) {
        PadPairsStep(st, ring, levels, Light(1, call % 2), out);
        EXPECT_EQ(out[0], (PerKeyColor{1, 2, 3, 4})) << "lamp 0 belongs to no pair, call " << call;
        for (const auto& [a, b] : kPadLampPairs)
            EXPECT_EQ(out[a], out[b]) << "pair " << int(a) << ", call " << call;
    }
    EXPECT_EQ(ring[8], 0) << "only the first eight ring entries turn";
}

} // namespace
} // namespace kx::model
