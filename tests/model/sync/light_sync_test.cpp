// The shared effect of the light synchronisation on its own: which mode of
// each family stands for which effect, the speed thresholds on a 1 ms clock,
// the colour of each effect's steps, and the setting the selected device gives.
#include "device/model/sync/light_sync.h"

#include <gtest/gtest.h>

namespace kx::model {
namespace {

struct ModeCase {
    std::uint32_t type;
    std::array<std::uint8_t, kSyncEffectCount> modes; // breathing, static, flash, spectrum, off
};

TEST(LightSyncModes, EachFamilysRowServesBothDirections) {
    const ModeCase cases[] = {
        {kTypeKeyboard, {3, 18, 23, 2, 20}},
        {kTypeMouse, {2, 3, 4, 1, 10}},
        {kTypeMousePad, {2, 3, 4, 1, 8}},
        {kTypeHeadset, {2, 3, 4, 1, 8}},
    };
    for (const ModeCase& c : cases)
        for (std::size_t e = 0; e < kSyncEffectCount; ++e) {
            const auto effect = static_cast<SyncEffect>(e);
            EXPECT_EQ(SyncEffectOfMode(c.type, c.modes[e]), effect) << c.type << " " << e;
            EXPECT_EQ(SyncModeOfEffect(c.type, effect), c.modes[e]) << c.type << " " << e;
        }
}

TEST(LightSyncModes, ModesOutsideTheRowAndTypesWithoutOneHaveNoEffect) {
    const std::pair<std::uint32_t, std::uint8_t> none[] = {
        {kTypeKeyboard, 19},
        {kTypeKeyboard, 29},
        {kTypeKeyboard, 0},
        {kTypeMouse, 11},
        {kTypeMouse, 8},
        {kTypeMousePad, 10},
        {kTypeHeadset, 0},
        {kTypeKeyboardReceiver, 3},
        {5, 2},
    };
    for (const auto& [type, mode] : none)
        EXPECT_FALSE(SyncEffectOfMode(type, mode)) << type << " " << int(mode);
    EXPECT_FALSE(SyncModeOfEffect(5, SyncEffect::Static));
    EXPECT_FALSE(SyncModeOfEffect(kTypeMouse, static_cast<SyncEffect>(7)));
}

// --- Pacing ---------------------------------------------------------------------------

// Steps in `spanMs` when the thread looks every `pollMs` on a 1 ms clock.
int StepsIn(std::uint8_t speed, std::uint64_t spanMs, std::uint64_t pollMs) {
    SyncPacer pacer(1000);
    int steps = 0;
    for (std::uint64_t t = 1000; t <= 1000 + spanMs; t += pollMs)
        steps += pacer.Due(t, speed) ? 1 : 0;
    return steps;
}

TEST(LightSyncPacing, ASpeedLevelStepsEveryThresholdOfSixteenMillisecondTicks) {
    const int ticks[] = {8, 6, 4, 2, 1};
    for (std::uint8_t speed = 0; speed < 5; ++speed) {
        EXPECT_EQ(SyncStepTicks(speed), ticks[speed]);
        // Polled every millisecond, the step keeps the coarse tick's pace.
        EXPECT_EQ(StepsIn(speed, 1920, 1), 1920 / (16 * ticks[speed])) << int(speed);
    }
    EXPECT_EQ(SyncStepTicks(5), 8) << "an unknown level counts as level 0";
    EXPECT_EQ(SyncStepTicks(255), 8);
}

TEST(LightSyncPacing, TheFirstStepFallsDueAfterThresholdTicks) {
    for (std::uint8_t speed : {std::uint8_t{0}, std::uint8_t{4}}) {
        SyncPacer pacer(0);
        const std::uint64_t due = 16u * static_cast<std::uint64_t>(SyncStepTicks(speed));
        EXPECT_EQ(pacer.NextDueMs(speed), due);
        EXPECT_FALSE(pacer.Due(due - 1, speed)) << int(speed);
        EXPECT_TRUE(pacer.Due(due, speed)) << int(speed);
        EXPECT_EQ(pacer.Ticks(), 0);
        EXPECT_EQ(pacer.NextDueMs(speed), 2 * due);
    }
}

TEST(LightSyncPacing, AStallIsNotMadeUp) {
    SyncPacer pacer(0);
    EXPECT_TRUE(pacer.Due(5000, 4)) << "one step after a long pause";
    EXPECT_FALSE(pacer.Due(5001, 4)) << "not a burst of the missed ones";
    EXPECT_TRUE(pacer.Due(5016, 4));
    // Sleeping until the next due time and waking then steps every time.
    SyncPacer sleeper(0);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(sleeper.Due(sleeper.NextDueMs(2), 2)) << i;
}

// --- Effect steps ----------------------------------------------------------------------

SyncLightSetting Shared(SyncEffect effect, std::uint8_t brightness, std::uint8_t multicolor,
                        std::uint8_t direction = 1) {
    SyncLightSetting s;
    s.effect = effect;
    s.brightness = brightness;
    s.speed = 4;
    s.direction = direction;
    s.multicolor = multicolor;
    s.red = 10;
    s.green = 200;
    s.blue = 30;
    return s;
}

TEST(LightSyncSteps, StaticShowsTheColourAtTheBrightnessAndOffShowsNothing) {
    for (std::uint8_t b = 0; b < 5; ++b) {
        SyncLightSetting s = Shared(SyncEffect::Static, b, 1);
        EXPECT_EQ(SyncStepColor(s, 0), (PerKeyColor{10, 200, 30, kBrightnessAlpha[b]}));
        s.effect = SyncEffect::Off;
        EXPECT_EQ(SyncStepColor(s, 0), PerKeyColor{});
    }
}

TEST(LightSyncSteps, BreathingFollowsTheCurveInEitherDirection) {
    SyncLightSetting up = Shared(SyncEffect::Breathing, 4, 0, 1);
    for (int i = 1; i <= 200; ++i) {
        const PerKeyColor c = SyncStepColor(up, 0);
        const int position = i % 128;
        EXPECT_EQ(up.breathPosition, position);
        EXPECT_EQ(c, (PerKeyColor{10, 200, 30,
                                  static_cast<std::uint8_t>(255 * BreathCurve()[position] / 256)}))
            << i;
    }
    SyncLightSetting down = Shared(SyncEffect::Breathing, 2, 0, 0);
    SyncStepColor(down, 0);
    EXPECT_EQ(down.breathPosition, 127) << "down from 0 continues at the top";
    EXPECT_EQ(SyncStepColor(down, 0).alpha, 135 * BreathCurve()[126] / 256);
    EXPECT_EQ(down.breathColorIndex, 0) << "one colour without multicolour";
}

TEST(LightSyncSteps, MulticolourBreathingTakesTheNextHueAtTheDarkEnd) {
    SyncLightSetting s = Shared(SyncEffect::Breathing, 4, 1, 1);
    SyncStepColor(s, 0); // position 1: below 2, the colour moves on
    EXPECT_EQ(s.breathColorIndex, 16);
    for (int i = 0; i < 126; ++i)
        SyncStepColor(s, 0);
    EXPECT_EQ(s.breathPosition, 127);
    EXPECT_EQ(s.breathColorIndex, 16) << "no new colour while bright";
    const PerKeyColor dark = SyncStepColor(s, 0); // position 0
    EXPECT_EQ(s.breathColorIndex, 32);
    const Rgb hue = WheelColor(32);
    EXPECT_EQ(dark, (PerKeyColor{hue.red, hue.green, hue.blue, 0}));
    s.breathColorIndex = 176;
    s.breathPosition = 127;
    SyncStepColor(s, 0);
    EXPECT_EQ(s.breathColorIndex, 0) << "the hue index wraps at 192";
}

TEST(LightSyncSteps, FlashFlipsOncePerPeriodAndMovesItsHueByFourteen) {
    SyncLightSetting s = Shared(SyncEffect::Flash, 3, 1);
    s.speed = 3; // 2 units of 200 ms
    const std::uint64_t t0 = 10000;
    PerKeyColor c = SyncStepColor(s, t0);
    EXPECT_TRUE(s.blinkOn);
    EXPECT_EQ(s.flashColorIndex, 14);
    const Rgb hue = WheelColor(14);
    EXPECT_EQ(c, (PerKeyColor{hue.red, hue.green, hue.blue, 195}));
    EXPECT_EQ(SyncStepColor(s, t0 + 399), c) << "the phase holds within the period";
    EXPECT_EQ(SyncStepColor(s, t0 + 400), PerKeyColor{}) << "the off phase is dark";
    EXPECT_EQ(s.flashColorIndex, 28);
    s.flashColorIndex = 182;
    SyncStepColor(s, t0 + 800);
    EXPECT_EQ(s.flashColorIndex, 0) << "196 is past the wheel";
    s.multicolor = 0;
    EXPECT_EQ(SyncStepColor(s, t0 + 800), (PerKeyColor{10, 200, 30, 195}));
}

TEST(LightSyncSteps, SpectrumRunsForwardWhateverTheDirectionAndCountersSurviveASwitch) {
    SyncLightSetting s = Shared(SyncEffect::Spectrum, 1, 0, 0);
    for (int i = 1; i <= 192; ++i) {
        const PerKeyColor c = SyncStepColor(s, 0);
        const Rgb hue = WheelColor(static_cast<std::uint8_t>(i % 192));
        EXPECT_EQ(c, (PerKeyColor{hue.red, hue.green, hue.blue, 80})) << i;
    }
    SyncStepColor(s, 0);
    s.effect = SyncEffect::Breathing;
    SyncStepColor(s, 0);
    s.effect = SyncEffect::Spectrum;
    SyncStepColor(s, 0);
    EXPECT_EQ(s.spectrumPosition, 2) << "breathing left the spectrum's position alone";
    EXPECT_EQ(s.breathPosition, 127);
}

// --- The setting the selected device gives ---------------------------------------------

LightSetting Light(std::uint8_t mode) {
    LightSetting l;
    l.mode = mode;
    l.brightness = 3;
    l.speed = 1;
    l.direction = 1;
    l.multicolor = 0;
    l.red = 10;
    l.green = 200;
    l.blue = 30;
    return l;
}

TEST(LightSyncSetting, AKeyboardInStaticGivesEveryFamilyItsStaticMode) {
    LightSync sync;
    ASSERT_TRUE(sync.TakeSetting(kTypeKeyboard, Light(18)));
    const SyncLightSetting s = sync.Setting();
    EXPECT_EQ(s.effect, SyncEffect::Static);
    EXPECT_EQ(s.brightness, 3);
    EXPECT_EQ(s.speed, 1);
    EXPECT_EQ(s.red, 10);
    LightSetting mouse;
    mouse.mode = 9;
    mouse.zzccMode = 2;
    mouse.customGroup = 4;
    mouse.multicolor = 1;
    const auto imposed = ImposedLightSetting(kTypeMouse, mouse, s);
    ASSERT_TRUE(imposed);
    EXPECT_EQ(imposed->mode, 3);
    EXPECT_EQ(imposed->multicolor, 0);
    EXPECT_EQ(imposed->green, 200);
    EXPECT_EQ(imposed->brightness, 3);
    EXPECT_EQ(imposed->zzccMode, 2) << "what the effect does not name stays the device's";
    EXPECT_EQ(imposed->customGroup, 4);
    EXPECT_EQ(ImposedLightSetting(kTypeKeyboard, {}, s)->mode, 18);
    EXPECT_EQ(ImposedLightSetting(kTypeHeadset, {}, s)->mode, 3);
    EXPECT_FALSE(ImposedLightSetting(5, {}, s));
}

TEST(LightSyncSetting, AModeWithoutAnEffectChangesNothing) {
    LightSync sync;
    ASSERT_TRUE(sync.TakeSetting(kTypeMousePad, Light(4)));
    EXPECT_FALSE(sync.TakeSetting(kTypeKeyboard, Light(19)));
    LightSetting other = Light(2);
    other.red = 99;
    EXPECT_FALSE(sync.TakeSetting(kTypeMouse, [&] {
        other.mode = 11;
        return other;
    }()));
    EXPECT_EQ(sync.Setting().effect, SyncEffect::Flash);
    EXPECT_EQ(sync.Setting().red, 10);
    // A type with no row keeps the effect and takes the values.
    other.mode = 1;
    EXPECT_TRUE(sync.TakeSetting(5, other));
    EXPECT_EQ(sync.Setting().effect, SyncEffect::Flash);
    EXPECT_EQ(sync.Setting().red, 99);
}

TEST(LightSyncSetting, RunStepWithoutDevicesDoesNothing) {
    LightSync sync;
    ASSERT_TRUE(sync.TakeSetting(kTypeKeyboard, Light(2)));
    EXPECT_FALSE(sync.RunStep(0));
    EXPECT_EQ(sync.Setting().spectrumPosition, 0) << "no step ran";
}

} // namespace
} // namespace kx::model
