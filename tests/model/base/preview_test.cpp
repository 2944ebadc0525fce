// The preview effects on a colour buffer: counters, colours and alphas.
#include "device/model/base/preview_effects.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::model {
namespace {

// Fills just the fields the effects are tested with and leaves the rest at their defaults. The
// default colour has three different values, so swapped channels show up.
LightSetting Setting(std::uint8_t brightness, std::uint8_t speed, std::uint8_t direction,
                     std::uint8_t multicolor, Rgb rgb = {10, 20, 30}) {
    LightSetting s;
    s.brightness = brightness;
    s.speed = speed;
    s.direction = direction;
    s.multicolor = multicolor;
    s.red = rgb.red;
    s.green = rgb.green;
    s.blue = rgb.blue;
    return s;
}

// Gives one verdict for the whole buffer. An empty buffer would count as equal, so the tests pass
// buffers with a known number of entries.
bool AllEqual(const std::vector<PerKeyColor>& buffer, PerKeyColor expected) {
    for (const PerKeyColor& c : buffer)
        if (!(c == expected))
            return false;
    return true;
}

// Direction 0 runs the curve backwards, so the step from 0 lands on 127, the dark far end. That is
// not the start of a new cycle, and the colour index stays where it was.
TEST(PreviewBreathing, BackwardsFromZeroGoesToTheTopFirst) {
    PreviewCounters c;
    std::vector<PerKeyColor> buffer(5);
    PreviewBreathing(c, Setting(4, 0, 0, 0), buffer);
    EXPECT_EQ(c.position, 127);
    EXPECT_EQ(c.colorIndex, 0) << "the colour advances only on reaching 0";
    EXPECT_TRUE(AllEqual(buffer, {10, 20, 30, 0})) << "curve[127] is 0";
    PreviewBreathing(c, Setting(4, 0, 0, 0), buffer);
    EXPECT_EQ(c.position, 126);
    // Position 126 has curve value 1, and 1 * 255 / 256 is 0 in whole numbers, so the second step
    // is still dark.
    EXPECT_TRUE(AllEqual(buffer, {10, 20, 30, 1 * 255 / 256}));
}

TEST(PreviewBreathing, EachCycleMovesTheWheelBySixteenUpTo192) {
    PreviewCounters c;
    c.colorIndex = 176;
    c.position = 127;
    std::vector<PerKeyColor> buffer(3);
    const LightSetting s = Setting(2, 0, 1, 1);
    PreviewBreathing(c, s, buffer); // 127 -> 0: a new cycle
    EXPECT_EQ(c.colorIndex, 192);
    // Entry 192 of the wheel repeats entry 0, which is why index 192 is compared with the colour
    // of 0.
    const Rgb w0 = WheelColor(0);
    EXPECT_TRUE(AllEqual(buffer, {w0.red, w0.green, w0.blue, 0}));
    c.position = 127;
    PreviewBreathing(c, s, buffer);
    // The limit itself is a valid index: 176 + 16 = 192 is kept, and only 192 + 16 = 208 goes back
    // to 0.
    EXPECT_EQ(c.colorIndex, 0) << "208 is above 192";
    for (int i = 0; i < 40; ++i)
        PreviewBreathing(c, s, buffer);
    // Forty steps from 0 reach position 40, and brightness 2 gives the factor 135.
    EXPECT_EQ(buffer[0].alpha, BreathLevel(40) * 135 / 256);
}

TEST(PreviewBreathingPalette, CyclesTheFourColours) {
    PreviewCounters c;
    std::vector<PerKeyColor> buffer(2);
    const LightSetting s = Setting(4, 0, 1, 0);
    std::vector<int> indexes;
    for (int cycle = 0; cycle < 5; ++cycle) {
        // Starting at the last position makes a single call wrap to 0 and so begin a new cycle,
        // instead of 128 calls. The index moves before it is shown, so the first colour recorded
        // is 1, not 0.
        c.position = 127;
        PreviewBreathingPalette(c, s, buffer);
        indexes.push_back(c.colorIndex);
        const Rgb p = PaletteColor(c.colorIndex);
        EXPECT_EQ(buffer[1], (PerKeyColor{p.red, p.green, p.blue, 0}));
    }
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3, 0, 1}));
}

TEST(PreviewStaticAndOff, FillWithTheFixedColourOrBlack) {
    // The buffer starts with other values, so an entry the fill passes over would be noticed.
    std::vector<PerKeyColor> buffer(4, {1, 2, 3, 4});
    // Multicolour is on here and must make no difference: the static effect shows the fixed
    // colour. Brightness 3 gives alpha 195.
    PreviewStatic(Setting(3, 0, 0, 1, {200, 100, 50}), buffer);
    EXPECT_TRUE(AllEqual(buffer, {200, 100, 50, 195}));
    PreviewStatic(Setting(0, 0, 0, 0, {200, 100, 50}), buffer);
    EXPECT_TRUE(AllEqual(buffer, {200, 100, 50, 0})) << "brightness 0 is dark";
    PreviewOff(buffer);
    EXPECT_TRUE(AllEqual(buffer, {0, 0, 0, 0}));
}

TEST(PreviewSpectrum, WalksTheWheelEitherWay) {
    struct Case {
        std::uint8_t direction, from, to;
    };
    // The counter moves first and the colour is taken from the new position, so each case checks
    // the wheel at `to`. The wheel has 192 steps: forward from 191 comes 0, and backward from 0
    // comes 191.
    const Case cases[] = {{1, 0, 1}, {1, 191, 0}, {0, 0, 191}, {0, 100, 99}};
    for (const Case& k : cases) {
        PreviewCounters c;
        c.position = k.from;
        std::vector<PerKeyColor> buffer(2);
        PreviewSpectrum(c, Setting(1, 0, k.direction, 0), buffer);
        EXPECT_EQ(c.position, k.to);
        const Rgb w = WheelColor(k.to);
        EXPECT_TRUE(AllEqual(buffer, {w.red, w.green, w.blue, 80}));
    }
}

// The phase flips once the speed's period has passed; each flip moves the colour on.
TEST(PreviewFlash, FlipsAtTheSpeedsPeriod) {
    struct Case {
        std::uint8_t speed;
        std::uint64_t period;
    };
    for (const Case& k : {Case{4, 200}, Case{0, 1600}, Case{2, 800}}) {
        PreviewCounters c;
        c.lastBlinkMs = 10000;
        c.blinkOn = true;
        std::vector<PerKeyColor> buffer(2);
        const LightSetting s = Setting(4, k.speed, 0, 0, {9, 8, 7});
        // One millisecond before the period is over nothing may change; the next call, exactly on
        // the period, must flip.
        PreviewFlash(c, s, 10000 + k.period - 1, buffer);
        EXPECT_TRUE(c.blinkOn) << "not yet at speed " << int(k.speed);
        EXPECT_TRUE(AllEqual(buffer, {9, 8, 7, 255}));
        PreviewFlash(c, s, 10000 + k.period, buffer);
        EXPECT_FALSE(c.blinkOn) << "flipped at speed " << int(k.speed);
        EXPECT_TRUE(AllEqual(buffer, {0, 0, 0, 0}));
        // The colour counter also moves on a flip to dark, by 16, although nothing is visible
        // then.
        EXPECT_EQ(c.position, 16);
        EXPECT_EQ(c.lastBlinkMs, 10000 + k.period);
    }
}

// Here 192 is already outside: 176 + 16 gives 0. The breathing effect differs, since it still uses
// index 192.
TEST(PreviewFlash, MulticolourStepsTheWheelAndWrapsAt192) {
    PreviewCounters c;
    c.position = 176;
    std::vector<PerKeyColor> buffer(1);
    PreviewFlash(c, Setting(4, 4, 0, 1), 5000, buffer); // off -> on
    EXPECT_TRUE(c.blinkOn);
    EXPECT_EQ(c.position, 0);
    const Rgb w = WheelColor(0);
    EXPECT_EQ(buffer[0], (PerKeyColor{w.red, w.green, w.blue, 255}));
}

TEST(PreviewFlashPalette, OnPhaseShowsThePaletteInTurn) {
    PreviewCounters c;
    std::vector<PerKeyColor> buffer(1);
    std::vector<int> on;
    std::uint64_t now = 1000;
    // The calls are 200 ms apart, the period of speed 4, so each one flips the phase. The position
    // moves on every flip, which puts 1 and 3 on lit phases and 2 and 0 on dark ones.
    for (int i = 0; i < 8; ++i, now += 200) {
        PreviewFlashPalette(c, Setting(1, 4, 0, 0), now, buffer);
        if (c.blinkOn) {
            on.push_back(c.position);
            const Rgb p = PaletteColor(c.position);
            EXPECT_EQ(buffer[0], (PerKeyColor{p.red, p.green, p.blue, 80}));
        } else {
            EXPECT_EQ(buffer[0], PerKeyColor{});
        }
    }
    EXPECT_EQ(on, (std::vector<int>{1, 3, 1, 3}));
}

TEST(BaseLiveFrame, ScalesByAlphaAndLeavesOutEntry170) {
    // Two entries more than the frame can carry: 170 entries take 510 of the 512 bytes, and the
    // two bytes left over are too few for another colour. With alpha 128 a channel is halved and
    // rounded down, so 255 becomes 127.
    std::vector<PerKeyColor> colors(172, {200, 100, 255, 128});
    colors[1] = {255, 255, 255, 255};
    const std::vector<std::uint8_t> frame = BaseLiveFrame(colors);
    ASSERT_EQ(frame.size(), 512u);
    EXPECT_EQ(frame[0], 100);
    EXPECT_EQ(frame[1], 50);
    EXPECT_EQ(frame[2], 127);
    EXPECT_EQ(frame[3], 254) << "255 * 255 / 256";
    EXPECT_EQ(frame[3 * 169], 100);
    EXPECT_EQ(frame[3 * 170], 0);
    EXPECT_EQ(frame[3 * 170 + 1], 0) << "the frame ends at byte 511";
    // Red is the lowest byte, then blue, then green. The alpha 9 does not enter the word.
    EXPECT_EQ(ButtonColorWord({0x11, 0x22, 0x33, 9}), 0x223311u);
}

} // namespace
} // namespace kx::model
