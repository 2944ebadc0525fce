// The keyboard's light modes, overlays, custom effect player and colour
// tables, each from a known state.
#include "device/model/base/custom_effect_player.h"
#include "device/model/base/light_overlays.h"
#include "device/model/base/reactive_fade.h"
#include "device/model/keyboard/keyboard_light_modes.h"
#include "device/model/keyboard/keyboard_live_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::model {
namespace {

// Speed and valid are not set here and keep the defaults of LightSetting; Lamp further down sets
// both for overlay elements. The default colour 200, 100, 50 is what tests that pass no colour
// expect in the buffer.
LightSetting Setting(std::uint8_t mode, std::uint8_t brightness, std::uint8_t direction,
                     std::uint8_t multicolor, Rgb rgb = {200, 100, 50}) {
    LightSetting s;
    s.mode = mode;
    s.brightness = brightness;
    s.direction = direction;
    s.multicolor = multicolor;
    s.red = rgb.red;
    s.green = rgb.green;
    s.blue = rgb.blue;
    return s;
}

// Alpha is an int so that callers can pass sums such as 135 * WaveCurve()[16] / 256 without a
// cast; it is narrowed to eight bits here, so the result has to lie within 0..255.
PerKeyColor At(Rgb c, int alpha) {
    return {c.red, c.green, c.blue, static_cast<std::uint8_t>(alpha)};
}

// One light mode with everything it needs between steps. The buffer starts at 1, 2, 3, 4
// throughout, a mark that shows which positions a mode has left alone: the lamp cases below rely
// on finding it unchanged.
struct ModeRun {
    KeyboardLightState st;
    Levels levels{};
    std::vector<PerKeyColor> out = std::vector<PerKeyColor>(kLightPositions, {1, 2, 3, 4});
    LightSetting s;
    // PrepareMode runs in the constructor body, after st and levels have got their initial values,
    // so every run starts from the same state whatever ran before it.
    explicit ModeRun(const LightSetting& setting) : s(setting) { PrepareMode(s.mode, st, levels); }
    // The assertion leaves Steps but not the calling test, and it needs the void return type. It
    // also fails for a mode that RunKeyboardStep does not handle itself, so such modes cannot be
    // driven through this struct.
    void Steps(int n = 1) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(RunKeyboardStep(s.mode, st, levels, s, out)) << int(s.mode);
    }
};

// Positions by their first cell of the column map, for reading the tables below.
constexpr std::uint8_t kColumn1Top = 21; // column 1, row 1
constexpr std::uint8_t kEscape = 0;      // column 2, row 0
// Loops over the keys stop below this position. Mode 18 colours it with the keys, while the
// breathing, custom colour and designed modes have to leave it as it was.
constexpr std::uint8_t kLamp = 126;

TEST(KeyboardModes, FirstStepsOfTheFullyGivenModes) {
    // Must equal the default colour of Setting, because the cases below leave that argument out.
    const Rgb fixed{200, 100, 50};
    struct Case {
        const char* what;
        LightSetting s;
        int steps;
        std::uint8_t position;
        PerKeyColor expected;
    };
    // Brightness 1, 2, 3 and 4 stand for the levels 80, 135, 195 and 255. A curve value is
    // multiplied by the level before the division by 256, in integers. For the fixed wave in
    // column 2 the index is 1 + 1 + 7 * 2 = 16, and for flow it is 1 + 7 * 2 = 15. The outermost
    // ring has t = 11, which gives 1 + 7 * 12 = 85 for the rainbow and 150 - 12 * 12 = 6 for the
    // static rings.
    const Case cases[] = {
        // Wave: phase 1, column c at 1 + 1 + 7c.
        {"wave multi col 1", Setting(1, 4, 1, 1), 1, kColumn1Top, At(WheelColor(9), 255)},
        {"wave multi col 2", Setting(1, 4, 1, 1), 1, kEscape, At(WheelColor(16), 255)},
        {"wave fixed col 2", Setting(1, 2, 1, 0), 1, kEscape,
         At(fixed, 135 * WaveCurve()[16] / 256)},
        {"wave backwards", Setting(1, 4, 0, 1), 1, kColumn1Top, At(WheelColor(7), 255)},
        // Flow (4): multicolour phase + 2c, fixed pulse at phase + 7c.
        {"flow multi col 2", Setting(4, 4, 1, 1), 1, kEscape, At(WheelColor(5), 255)},
        {"flow fixed col 2", Setting(4, 3, 1, 0), 1, kEscape,
         At(fixed, 195 * PulseCurve()[15] / 256)},
        {"flow fixed late", Setting(4, 4, 1, 0), 100, kColumn1Top, At(fixed, 0)},
        // Game zone (16): the wheel entry by direction.
        {"zone 1", Setting(16, 4, 1, 0), 1, kEscape, At(WheelColor(25), 255)},
        {"zone 2", Setting(16, 4, 2, 0), 1, kEscape, At(WheelColor(70), 255)},
        {"zone 3", Setting(16, 1, 3, 0), 1, kEscape, At(WheelColor(95), 80)},
        {"zone other", Setting(16, 4, 0, 0), 1, kEscape, At(WheelColor(174), 255)},
        // Ring rainbow (17): ring t at phase + 7(t + 1).
        {"rings centre", Setting(17, 4, 1, 0), 1, 51, At(WheelColor(8), 255)},
        {"rings outer", Setting(17, 4, 1, 0), 1, 118, At(WheelColor(85), 255)},
        // Static (18): rings at 150 - 12(t + 1), or the fixed colour everywhere.
        {"static centre", Setting(18, 4, 1, 1), 1, 51, At(WheelColor(138), 255)},
        {"static outer", Setting(18, 2, 1, 1), 1, 20, At(WheelColor(6), 135)},
        {"static fixed lamp", Setting(18, 3, 1, 0), 1, kLamp, At(fixed, 195)},
        // Custom colours (19): colours kept, alpha the brightness level.
        {"custom key", Setting(19, 1, 1, 0), 1, kEscape, {1, 2, 3, 80}},
        {"custom lamp", Setting(19, 1, 1, 0), 1, kLamp, {1, 2, 3, 4}},
        // Breathing (3): phase counts up, the fixed colour on the breath curve.
        {"breath 1", Setting(3, 4, 1, 0), 1, kEscape, At(fixed, 0)},
        {"breath 64", Setting(3, 4, 1, 0), 63, kEscape, At(fixed, 254)},
        {"breath 127", Setting(3, 4, 1, 0), 127, kEscape, At(fixed, 0)},
        {"breath lamp", Setting(3, 4, 1, 0), 63, kLamp, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // A new run for each case, so the phase counts from the start and the step counts in the
        // table are absolute.
        ModeRun r(c.s);
        r.Steps(c.steps);
        EXPECT_EQ(r.out[c.position], c.expected) << c.what;
    }
}

TEST(KeyboardModes, CommonPreparationAddsThirtyThreeOrNinetySeven) {
    KeyboardLightState st;
    CommonPreparation(st);
    // The start values are 33 apart until the next would pass the end of the wheel; there 97 is
    // added instead and the byte wraps. After 165 comes 165 + 97 = 262, which is 6 in eight bits,
    // the same as 198 - 192. After 171 it is 268, which is 12.
    const std::uint8_t expected[] = {33, 66, 99, 132, 165, 6, 39, 72, 105, 138, 171, 12};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(st.colorIndex[i], expected[i]) << i;
}

// Position 52 sits in column 11, row 2; its neighbours there are 31 and 73,
// and 51 and 53 in columns 10 and 12.
TEST(KeyboardModes, RipplesSpreadAsRingsAndLinesAlongTheRow) {
    // The lists name positions to read after the second step, when the front has moved one place
    // away from the pressed key.
    struct Case {
        std::uint8_t mode;
        std::vector<std::uint8_t> litSecond; // at 215 after the second step
        std::vector<std::uint8_t> darkSecond;
    };
    const Case cases[] = {
        {6, {31, 73, 51, 53}, {30, 72}},
        {8, {51, 53}, {31, 73}},
    };
    for (const Case& c : cases) {
        ModeRun r(Setting(c.mode, 4, 1, 0));
        // The last argument is 1 for a press and 2 for a release. The press comes after
        // PrepareMode, which ModeRun has already called, and before the first step, so that step
        // draws the key.
        StartKeyPress(c.mode, r.st, r.levels, 52, 1);
        r.Steps();
        // The level is already faded once when the first step ends, and the drawn alpha uses that
        // faded level: 255 * 215 / 256 is 214 in integers.
        EXPECT_EQ(r.levels[52], FadeLevel(255, c.mode)) << int(c.mode);
        EXPECT_EQ(r.out[52], At({200, 100, 50}, 255 * 215 / 256));
        r.Steps();
        // A neighbour is set to full and faded within the same step, so it stands at 215 one step
        // after the pressed key did.
        for (std::uint8_t p : c.litSecond)
            EXPECT_EQ(r.levels[p], 215) << int(c.mode) << " position " << int(p);
        // For mode 8 these are the keys above and below in the same column, which a ripple that
        // keeps to its row must not reach.
        for (std::uint8_t p : c.darkSecond)
            EXPECT_EQ(r.levels[p], 0) << int(c.mode) << " position " << int(p);
        // The pressed key is not lit again by the departing front: its second value is the fade of
        // 215 and not of 255.
        EXPECT_EQ(r.levels[52], FadeLevel(215, c.mode));
    }
}

TEST(KeyboardModes, RippleFrontsMoveByTheRules) {
    // The index of each array is the column and the bit is the row, with lower bits further up.
    // All four fronts start at column 5, row 2, which is 0b0100.
    RippleSets r;
    r.upLeft[5] = 0b0100;
    r.downLeft[5] = 0b0100;
    r.upRight[5] = 0b0100;
    r.downRight[5] = 0b0100;
    // A left front stays in its column and moves one row up or down, and also enters the column to
    // its left in the row it had. So upLeft at 5 becomes 0b0010 in 5 and 0b0100 in 4. The right
    // fronts enter column 6 in the same way.
    MoveRipples(r);
    EXPECT_EQ(r.upLeft[5], 0b0010);
    EXPECT_EQ(r.upLeft[4], 0b0100);
    EXPECT_EQ(r.downLeft[5], 0b1000);
    EXPECT_EQ(r.downLeft[4], 0b0100);
    EXPECT_EQ(r.upRight[6], 0b0100);
    EXPECT_EQ(r.downRight[6], 0b0100);
    EXPECT_EQ(r.upRight[4], 0);
    RippleSets line;
    line.downLeft[0] = 1; // leaves at the left edge
    line.upRight[22] = 1; // leaves at the right edge
    // Along a row the leftward front is carried by downLeft and the rightward one by upRight.
    // These other two sets sit in the middle of the map, far from an edge, and must still be gone
    // after one move.
    line.upLeft[3] = line.downRight[3] = 1;
    MoveRipplesAlongRow(line);
    EXPECT_TRUE(line.Empty());
    // Neither a missing position nor one off the map may start a front. The set called line was
    // emptied just above, so a front started by mistake would show in Empty().
    StartRipple(r, kNoPosition);
    StartRipple(line, 140); // not on the map
    EXPECT_TRUE(line.Empty());
}

TEST(KeyboardModes, ReactiveKeysRiseWhileHeldAndFallAfterRelease) {
    // The two modes share the rise and fall of the pressed key and differ in whether its
    // neighbours light up, so one body serves both.
    for (std::uint8_t mode : {std::uint8_t{7}, std::uint8_t{25}}) {
        ModeRun r(Setting(mode, 4, 1, 0));
        StartKeyPress(mode, r.st, r.levels, 52, 1);
        r.Steps();
        EXPECT_EQ(r.levels[52], 255);
        // This is the release. Two steps later the key has lost 10 of its 255.
        StartKeyPress(mode, r.st, r.levels, 52, 2);
        r.Steps(2);
        EXPECT_EQ(r.levels[52], 245);
        // Mode 25 lights the neighbours with the key's colour; mode 7 only the key.
        EXPECT_EQ(r.levels[53], mode == 25 ? 240 : 0);
        // The colour comes from the wheel by the key's own index, although the setting asks for
        // the fixed colour, whose red is 200.
        EXPECT_EQ(r.out[52].red, WheelColor(r.st.colorIndex[52]).red);
    }
}

TEST(KeyboardModes, KeyPressesOutsideTheReactiveModesDoNothing) {
    // Mode 1 takes no key presses, so both the fade level and the ripple sets must stay as
    // prepared.
    ModeRun r(Setting(1, 4, 1, 0));
    StartKeyPress(1, r.st, r.levels, 52, 1);
    EXPECT_EQ(r.levels[52], 0);
    EXPECT_TRUE(r.st.ripples.Empty());
}

TEST(KeyboardModes, BrightnessZeroIsDarkInEveryMode) {
    for (std::uint8_t mode = 1; mode <= 27; ++mode) {
        for (std::uint8_t multi : {0, 1}) {
            KeyboardLightState st;
            Levels levels{};
            // Alpha starts at 0 so that a key which a mode does not draw counts as dark; only a
            // mode that raises alpha can fail here.
            std::vector<PerKeyColor> out(kLightPositions, {9, 9, 9, 0});
            const LightSetting s = Setting(mode, 0, 1, multi);
            PrepareMode(mode, st, levels);
            // Without a pressed key the reactive modes would have nothing to draw and would pass
            // for the wrong reason.
            StartKeyPress(mode, st, levels, 52, 1);
            // This call both asks whether the mode is handled here and runs its first step, so 31
            // steps have run when the alphas are read.
            if (!RunKeyboardStep(mode, st, levels, s, out))
                continue; // the base effects, tested with the base
            for (int i = 0; i < 30; ++i)
                RunKeyboardStep(mode, st, levels, s, out);
            for (std::size_t p = 0; p < kFirstLamp; ++p)
                ASSERT_EQ(out[p].alpha, 0) << "mode " << int(mode) << " position " << p;
        }
    }
}

TEST(KeyboardModes, DesignedModesLightKeysAndMove) {
    // Each designed mode shows something within a few steps and changes over time.
    for (std::uint8_t mode : {5, 9, 10, 11, 12, 13, 14, 15, 21, 22, 24}) {
        ModeRun r(Setting(mode, 4, 1, 1));
        r.Steps(3);
        // A copy, because the next 60 steps overwrite the buffer. The comparison below covers
        // whole entries, so a change of colour or of alpha counts as movement.
        const std::vector<PerKeyColor> early = r.out;
        r.Steps(60);
        int lit = 0;
        for (std::size_t p = 0; p < kFirstLamp; ++p)
            lit += r.out[p].alpha > 0;
        EXPECT_GT(lit, 0) << int(mode);
        EXPECT_NE(early, r.out) << int(mode);
        EXPECT_EQ(r.out[kLamp], (PerKeyColor{1, 2, 3, 4})) << "lamps are left alone " << int(mode);
    }
}

TEST(KeyboardModes, ShowModeStartsAgainAfterItsRippleFades) {
    ModeRun r(Setting(13, 4, 1, 0));
    bool rippled = false;
    // The phase may be 0 before a ripple has been seen, so that alone does not end the loop. The
    // limit of 400 steps keeps a mode that never returns to 0 from hanging the test; one of the
    // expectations below then fails.
    for (int i = 0; i < 400 && !(rippled && r.st.phase == 0); ++i) {
        r.Steps();
        rippled = rippled || !r.st.ripples.Empty();
    }
    EXPECT_TRUE(rippled);
    EXPECT_EQ(r.st.phase, 0);
}

// --- Overlays ---------------------------------------------------------------------------

LightSetting Lamp(std::uint8_t type, std::uint8_t valid, std::uint8_t speed = 0,
                  std::uint8_t multi = 0, Rgb rgb = {10, 20, 30}) {
    // An overlay element has the same type as a light setting, and its mode field carries the
    // overlay type: 0 breathing, 1 steady colour, 2 flash, 3 spectrum, 4 dark.
    LightSetting e = Setting(type, 4, 0, multi, rgb);
    e.speed = speed;
    e.valid = valid;
    return e;
}

TEST(LightOverlays, TypeFourKeepsItsKeyDarkInEveryMode) {
    // The index in the list is the light position. Type 4 takes effect here with valid at 0,
    // whereas type 0 needs valid to be set.
    std::vector<LightSetting> list(60);
    list[52] = Lamp(4, 0);
    list[51] = Lamp(1, 1);
    list[53] = Lamp(0, 0); // a null element: no breathing
    for (std::uint8_t mode = 1; mode <= 27; ++mode) {
        ModeRun r(Setting(mode, 4, 1, 1));
        LightOverlays o;
        RestartOverlays(o, list);
        // Pressing the key that is kept dark makes the reactive modes try to light it.
        StartKeyPress(mode, r.st, r.levels, 52, 1);
        for (int i = 0; i < 5; ++i) {
            RunKeyboardStep(mode, r.st, r.levels, r.s, r.out);
            // Taken after the step and before the overlays, so a difference can only come from the
            // overlay pass. The overlays are applied again after each step because the step draws
            // over the buffer.
            const PerKeyColor before = r.out[53];
            ApplyOverlays(o, 1000, r.out);
            EXPECT_EQ(r.out[52], PerKeyColor{}) << int(mode);
            EXPECT_EQ(r.out[51], (PerKeyColor{10, 20, 30, 255})) << int(mode);
            EXPECT_EQ(r.out[53], before) << int(mode);
        }
    }
}

TEST(LightOverlays, BreathingColourSticksAtTheWheelEnd) {
    LightOverlays o;
    RestartOverlays(o, {Lamp(0, 1, 124, 1)}); // 124 + 4: a new breath every pass
    std::vector<PerKeyColor> out(1);
    std::vector<int> seen;
    // The colour index moves by one with each breath, so pass 190 (i = 189) leaves it at 190.
    // After reaching 192 it goes back to 191 and then swings between the two instead of starting
    // over at 0.
    for (int i = 0; i < 195; ++i) {
        ApplyOverlays(o, 0, out);
        if (i >= 189)
            seen.push_back(o.counters[0].breathColor);
    }
    EXPECT_EQ(seen, (std::vector<int>{190, 191, 192, 191, 192, 191}));
    // A full breath in one pass brings the phase back to its start, where the level is 0, so the
    // wheel colour is there with alpha 0.
    EXPECT_EQ(out[0], At(WheelColor(191), 0));
}

TEST(LightOverlays, FlashAndSpectrumKeepTheirOwnClocks) {
    LightOverlays o;
    RestartOverlays(o, {Lamp(2, 0, 4, 1), Lamp(3, 1, 0), Lamp(3, 0, 0, 0, {7, 7, 7})});
    std::vector<PerKeyColor> out(3, {7, 7, 7, 7});
    struct Case {
        std::uint64_t now;
        PerKeyColor flash;
        int spectrumColor;
    };
    // The rows share one overlay state and depend on their order. The flash changes every 200 ms
    // from the first call at 1000, and its colour is 28 entries further on when it lights again:
    // 14 at 1000, dark from 1200, 42 at 1400. The spectrum is still at 0 after 500 ms and at 1
    // after 550.
    const Case cases[] = {
        {1000, At(WheelColor(14), 255), 0},
        {1100, At(WheelColor(14), 255), 0},
        {1200, {}, 0},
        {1300, {}, 0},
        {1400, At(WheelColor(42), 255), 0},
        {1450, At(WheelColor(42), 255), 0},
        {1500, At(WheelColor(42), 255), 0},
        {1550, At(WheelColor(42), 255), 1},
    };
    for (const Case& c : cases) {
        ApplyOverlays(o, c.now, out);
        EXPECT_EQ(out[0], c.flash) << c.now;
        EXPECT_EQ(o.counters[1].spectrumColor, c.spectrumColor) << c.now;
        EXPECT_EQ(out[1], At(WheelColor(static_cast<std::uint8_t>(c.spectrumColor)), 255));
        EXPECT_EQ(out[2], (PerKeyColor{7, 7, 7, 7})) << "an invalid spectrum element does nothing";
    }
}

TEST(LightOverlays, ElementsBeyondTheBufferAreIgnored) {
    LightOverlays o;
    // The list is longer than the buffer on purpose: 200 elements for 4 colours. Entry 3 is the
    // last that may be written.
    std::vector<LightSetting> list(200, Lamp(1, 1));
    RestartOverlays(o, list);
    std::vector<PerKeyColor> out(4);
    ApplyOverlays(o, 0, out);
    EXPECT_EQ(out[3], (PerKeyColor{10, 20, 30, 255}));
}

// --- Custom effect player ------------------------------------------------------------------

LightEffectStep EffectStep(std::uint8_t mode, std::int32_t time, Rgb rgb, std::uint8_t speed = 4,
                           std::uint8_t multi = 0) {
    // Brightness 4 and direction 1 are the same for all steps made here. The time is in the unit
    // of the clock value passed to PlayCustomEffect, milliseconds.
    LightEffectStep e;
    e.mode = mode;
    e.brightness = 4;
    e.speed = speed;
    e.direction = 1;
    e.multicolor = multi;
    e.red = rgb.red;
    e.green = rgb.green;
    e.blue = rgb.blue;
    e.time = time;
    return e;
}

// Breathing steps of a custom effect in multicolour take their colours as the
// breathing mode (3) does: a random one of its breath colours per breath.
TEST(CustomEffectPlayer, MulticolourBreathingPicksItsColourAsTheBreathingModeDoes) {
    // The long duration, with the clock held at 0 below, keeps the player inside this one step for
    // all 384 passes.
    const std::vector<LightEffectStep> steps = {EffectStep(0, 100000, {}, 4, 1)};
    CustomPlayerState st;
    std::vector<PerKeyColor> out(kLightPositions);
    ModeRun breathing(Setting(3, 4, 0, 1));
    for (int breath = 0; breath < 3; ++breath) {
        // One breath: 128 phases; speed 4 advances one per pass.
        for (int pass = 0; pass < 128; ++pass) {
            // Both sides advance by one pass at a time from fresh states. Their random colours can
            // only agree if they are drawn at the same points in the same sequence.
            PlayCustomEffect(st, steps, 0, out);
            breathing.Steps();
        }
        // Alpha is left out of this comparison; the test is about the choice of colour.
        EXPECT_EQ((Rgb{out[kEscape].red, out[kEscape].green, out[kEscape].blue}),
                  (Rgb{breathing.out[kEscape].red, breathing.out[kEscape].green,
                       breathing.out[kEscape].blue}))
            << "breath " << breath;
    }
}

TEST(CustomEffectPlayer, LoopsItsStepsByTheirTimes) {
    const Rgb red{255, 0, 0};
    const Rgb green{0, 255, 0};
    const std::vector<LightEffectStep> steps = {EffectStep(1, 100, red), EffectStep(1, 50, green)};
    CustomPlayerState st;
    std::vector<PerKeyColor> out(kLightPositions);
    struct Case {
        std::uint64_t now;
        std::size_t step;
        Rgb color;
    };
    // The first call sets the start of the lap, 5000, and a lap lasts 100 + 50 = 150. 5260 is 110
    // into the lap begun at 5150, hence step 1. At 5700 a clock that kept the remainder would be
    // 400 - 300 = 100 into a lap, which is step 1; the player drops the remainder and starts again
    // at step 0.
    const Case cases[] = {{5000, 0, red},   {5099, 0, red}, {5100, 1, green},
                          {5149, 1, green}, {5150, 0, red}, {5260, 1, green},
                          {5300, 0, red},   {5700, 0, red}}; // 5700: four laps later, step 0
    for (const Case& c : cases) {
        EXPECT_EQ(PlayCustomEffect(st, steps, c.now, out), c.step) << c.now;
        EXPECT_EQ(out[kEscape], At(c.color, 255)) << c.now;
        EXPECT_EQ(out[kLamp], PerKeyColor{}) << "lamps are not keys";
    }
}

TEST(CustomEffectPlayer, StepModesAnimateWithTheStepsOwnSettings) {
    const Rgb blue{0, 0, 255};
    CustomPlayerState st;
    std::vector<PerKeyColor> out(kLightPositions, {5, 5, 5, 5});
    // Flash at speed 4: 200 ms halves.
    const std::vector<LightEffectStep> flash = {EffectStep(2, 100000, blue)};
    // The first call starts the flash clock, so the lit half runs from 1000 to 1199 and 1200
    // already belongs to the dark half.
    PlayCustomEffect(st, flash, 1000, out);
    EXPECT_EQ(out[kEscape], At(blue, 255));
    PlayCustomEffect(st, flash, 1199, out);
    EXPECT_EQ(out[kEscape].alpha, 255);
    PlayCustomEffect(st, flash, 1200, out);
    EXPECT_EQ(out[kEscape].alpha, 0);
    // Wheel cycle at speed 4: one entry per pass.
    RestartPlayer(st);
    // Blue is given but must not appear, as this mode takes its colour from the wheel. The clock
    // stays at 0, which shows that the cycle counts passes and not time.
    const std::vector<LightEffectStep> cycle = {EffectStep(5, 100000, blue)};
    for (int i = 0; i < 3; ++i)
        PlayCustomEffect(st, cycle, 0, out);
    EXPECT_EQ(out[kEscape], At(WheelColor(3), 255));
    // Wave along the positions: 12 wheel entries apart.
    RestartPlayer(st);
    // After one pass position p shows entry 1 + 12p: position 0 has 1 and position 2 has 25.
    const std::vector<LightEffectStep> wave = {EffectStep(4, 100000, blue, 4, 1)};
    PlayCustomEffect(st, wave, 0, out);
    EXPECT_EQ(out[0], At(WheelColor(1), 255));
    EXPECT_EQ(out[2], At(WheelColor(25), 255));
    // Breathing at speed 0 moves every eighth pass.
    RestartPlayer(st);
    const std::vector<LightEffectStep> breath = {EffectStep(0, 100000, blue, 0)};
    // 8 * 40 passes at one phase per eight passes give phase 40.
    for (int i = 0; i < 8 * 40; ++i)
        PlayCustomEffect(st, breath, 0, out);
    EXPECT_EQ(out[kEscape], At(blue, BreathLevel(40) * 255 / 256));
}

TEST(CustomEffectPlayer, AnEffectWithoutStepsIsDark) {
    CustomPlayerState st;
    std::vector<PerKeyColor> out(kLightPositions, {5, 5, 5, 5});
    // An effect without steps clears the whole buffer, lamps included, instead of leaving the last
    // picture in place.
    PlayCustomEffect(st, {}, 0, out);
    for (const PerKeyColor& c : out)
        ASSERT_EQ(c, PerKeyColor{});
}

// --- Colour tables -----------------------------------------------------------------------

TEST(KeyboardColorTables, OnlyPositionsWithAnLedInsideTheTableAreSent) {
    // An LED n occupies bytes 3n to 3n + 2 of a 512-byte table. It takes part only if n is below
    // the count passed in and all three bytes fit, so LED 170 fails at byte 512 even when the
    // count allows it.
    KeyMaps maps;
    maps.ledOf[0] = 2;   // sent at bytes 6..8
    maps.ledOf[1] = 9;   // not below N = 9: left out
    maps.ledOf[2] = 170; // bytes 510..512 would overrun the table
    // position 3 has no LED: shown, never sent
    std::vector<PerKeyColor> colors(4, {200, 100, 50, 128});
    // The live frame has no alpha, so colours are scaled by it first: 200 * 128 / 256 = 100. The
    // custom table carries the colours unscaled, since in mode 19 alpha is just the brightness
    // level.
    const ColorTable live = LiveFrame(colors, maps, 9);
    const ColorTable custom = CustomColorTable(colors, maps, 9);
    ColorTable expectedLive{};
    expectedLive[6] = 100;
    expectedLive[7] = 50;
    expectedLive[8] = 25;
    ColorTable expectedCustom{};
    expectedCustom[6] = 200;
    expectedCustom[7] = 100;
    expectedCustom[8] = 50;
    EXPECT_EQ(live, expectedLive);
    EXPECT_EQ(custom, expectedCustom);
    ColorTable wider = expectedLive;
    wider[27] = 100;
    wider[28] = 50;
    wider[29] = 25;
    EXPECT_EQ(LiveFrame(colors, maps, 171), wider) << "LED 9 is below 171; LED 170 still overruns";

    ColorTable table{};
    // Each byte holds its own offset, so the colours read back tell where they came from: LED 2
    // gives 6, 7, 8.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint8_t>(i);
    std::vector<PerKeyColor> read(4, {1, 1, 1, 9});
    // Reading a table back replaces colours and keeps alpha, here 9. Positions whose LED is
    // missing or does not fit keep their old colour too.
    TakeCustomColorTable(table, maps, 171, read);
    EXPECT_EQ(read[0], (PerKeyColor{6, 7, 8, 9}));
    EXPECT_EQ(read[1], (PerKeyColor{27, 28, 29, 9}));
    EXPECT_EQ(read[2], (PerKeyColor{1, 1, 1, 9}));
    EXPECT_EQ(read[3], (PerKeyColor{1, 1, 1, 9}));
    // 171 * 3 would be 513, so the length is capped at the size of the table; 126 * 3 = 378 fits.
    EXPECT_EQ(ColorTableLength(171), 512);
    EXPECT_EQ(ColorTableLength(126), 378);
}

TEST(KeyboardColorTables, BrightnessZeroSendsAnAllZeroFrame) {
    KeyMaps maps;
    // Every key gets an LED of its own, so a key that is not dark cannot go unnoticed for lack of
    // a place in the frame.
    for (std::size_t p = 0; p < 126; ++p)
        maps.ledOf[p] = static_cast<std::uint8_t>(p);
    ModeRun r(Setting(1, 0, 1, 1));
    r.Steps(5);
    EXPECT_EQ(LiveFrame(r.out, maps, 126), ColorTable{});
}

// Raindrops start from colour phase 0 on every key, not from the staggered
// start values the other modes prepare.
TEST(KeyboardModes, RaindropsStartEveryKeyFromPhaseZero) {
    ModeRun run(Setting(24, 4, 0, 1));
    // One step is enough: a key still at 1, 2, 3 or at a staggered start value would match neither
    // entry 0 nor entry 3.
    run.Steps();
    for (std::uint8_t p = 0; p < kLamp; ++p) {
        const PerKeyColor c = run.out[p];
        const Rgb rgb{c.red, c.green, c.blue};
        EXPECT_TRUE(rgb == WheelColor(0) || rgb == WheelColor(3)) << "position " << int(p);
    }
}

} // namespace
} // namespace kx::model
