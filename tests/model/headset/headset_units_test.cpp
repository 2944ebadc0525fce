// The headset's lamp levels and reports for a known preview, byte for byte,
// and its own colour wave spacing.
#include "device/model/base/preview_tables.h"
#include "device/model/headset/headset_lamps.h"
#include "device/model/keyboard/keyboard_wave.h"

#include <gtest/gtest.h>

namespace kx::model {
namespace {

using namespace proto::hs;

// The thirteen lamps do not fit one report, so each colour goes out in two: seven lamps, then six.
// The red level grows by lamp and lamp 12 has half the alpha, which makes a lamp in the wrong
// place visible.
TEST(HeadsetLamps, KnownPreviewGivesTwelveReportsByteForByte) {
    std::vector<PerKeyColor> colors(kLamps);
    for (int i = 0; i < kLamps; ++i)
        colors[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(10 * i), 255, 128,
                                               static_cast<std::uint8_t>(i == 12 ? 128 : 255)};
    const HeadsetLampLevels levels = LampLevelsOf(colors);
    EXPECT_EQ(levels[3][0], 29);  // 30 × 255 / 256
    EXPECT_EQ(levels[0][1], 247); // 254 capped
    EXPECT_EQ(levels[12][0], 60); // 120 × 128 / 256
    EXPECT_EQ(levels[12][2], 64);
    const auto reports = LampReportsOf(levels);
    ASSERT_EQ(reports.size(), kLampReportsPerPush);
    // The levels start at byte 4. Lamp 1 is 10 * 255 / 256 = 9; the second report goes on with
    // lamp 7 at 69, and its last level is the dimmed lamp 12 at 60.
    const LampReport first = {0xFF, 0x22, 0xAA, 0, 0, 9, 19, 29, 39, 49, 59, 0, 0, 0, 0, 0, 0};
    const LampReport second = {0xFF, 0x22, 0xAD, 0, 69, 79, 89, 99, 109, 60, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(reports[0], first);
    EXPECT_EQ(reports[1], second);
    EXPECT_EQ(reports[2][1], 0x44);
    EXPECT_EQ(reports[2][2], 0xAA);
    const LampReport blueRight = {0xFF, 0x44, 0xAF, 0, 127, 127, 127, 127, 127,
                                  64,   0,    0,    0, 0,   0,   0,   0};
    EXPECT_EQ(reports[11], blueRight);
    // Colours beyond the thirteen lamps are left out.
    colors.resize(20, PerKeyColor{255, 255, 255, 255});
    EXPECT_EQ(LampReportsOf(LampLevelsOf(colors)), reports);
}

TEST(HeadsetLamps, WaveSpacesLampsSixteenHuesOrTenCurveStepsApart) {
    LightSetting s{};
    s.brightness = 4;
    s.multicolor = 1;
    s.direction = 1;
    std::vector<PerKeyColor> out(kLamps);
    PadEffectState st{};
    HeadsetWaveStep(st, s, out);
    EXPECT_EQ(st.position, 1);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // One step moves the position to 1 but the hue to 2; lamp 3, for example, then shows hue 2
        // + 48 = 50.
        const Rgb want = WheelColor(static_cast<std::uint8_t>((2 + 16 * i) % kHueSteps));
        EXPECT_EQ((Rgb{out[i].red, out[i].green, out[i].blue}), want) << i;
        EXPECT_EQ(out[i].alpha, 255);
    }
    s.multicolor = 0;
    s.red = 200;
    // The state starts again, so that the position counts from 0 for the fixed colour as well.
    st = {};
    HeadsetWaveStep(st, s, out);
    EXPECT_EQ(st.position, 3) << "three curve entries a step";
    EXPECT_EQ(out[0].red, 200);
    // Lamp 1 is ten entries ahead of lamp 0: 3 + 10 = 13.
    EXPECT_EQ(out[1].alpha, 255 * WaveCurve()[13] / 256);
}

} // namespace
} // namespace kx::model
